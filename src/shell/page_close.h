#pragma once
// Closing "main" lets the page save what it holds unsaved first. The first
// close request is held while the page is asked; its answer says whether the
// window may go (no when the person chose to stay after a save that failed).
// The close goes on once the page answers, or once it has not answered for a
// while without a question of its own showing, so a hung page never keeps
// the window open.
#include <functional>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace zelt::shell {

// The page's function that saves and answers whether the window may close.
inline constexpr const char* kBeforeCloseHook = "__zeltBeforeClose";
// How long the page may stay silent, with no question showing, before the window closes anyway.
inline constexpr guint kPageAnswerLimitMs = 5000;

class PageCloseGate {
 public:
  PageCloseGate() = default;
  ~PageCloseGate();
  PageCloseGate(const PageCloseGate&) = delete;
  PageCloseGate& operator=(const PageCloseGate&) = delete;

  // On a close request of the main window (main thread). True holds the
  // window while the page is asked; `close_again` is called when it may go.
  bool hold(WebKitWebView* view, std::function<void()> close_again);

 private:
  enum class Stage { idle, asking, agreed };
  static void on_answer(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_silence(gpointer self);
  void finish(bool may_close);

  Stage stage_ = Stage::idle;
  std::function<void()> close_again_;
  GCancellable* asking_ = nullptr;
  guint silence_timer_ = 0;
};

}  // namespace zelt::shell
