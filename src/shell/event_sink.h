#pragma once
// Events and channel messages from the core to the page of "main", in the
// order they were sent, each as one script run on the main thread. The page
// also hears when its window gains or loses the keyboard focus, and when its
// state changes (maximized, restored), so its own title bar can follow. Page
// loads are counted, so a channel message never reaches a page that did not
// make the channel.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <utility>

#include <webkit2/webkit2.h>

#include "core/seams.h"

namespace zelt::shell {

// Sent when the window of "main" gains or loses the keyboard focus: {label, focused}.
inline constexpr const char* kWindowFocusEvent = "window-focus-changed";
// Sent when the state of the window of "main" changes: {label, maximized}.
inline constexpr const char* kWindowResizedEvent = "window-resized";

class WindowEventSink : public platform::EventSink {
 public:
  ~WindowEventSink() override;
  using EventSink::send_channel;
  void emit(std::string_view event, const Json& payload) override;
  bool send_channel(std::uint64_t channel_id, std::uint64_t page_load, const Json& message) override;
  std::uint64_t page_loads() const override { return page_loads_.load(); }

  // On the main thread: runs the script in the page now, if the view still
  // shows that load of the front end; false when it does not. `ran`, when
  // given, hears later whether the script ran to its end.
  bool run_in_page(const std::string& script, std::optional<std::uint64_t> page_load,
                   std::function<void(bool)> ran = nullptr);

  // On the main thread: the view that receives (none while "main" is not open).
  void attach(WebKitWebView* view);
  void detach();

 private:
  // `page_load`: the script runs only while the view still shows that load.
  void run_script(std::string script, std::optional<std::uint64_t> page_load = std::nullopt);
  void watch_focus(GtkWidget* toplevel);
  void watch_loads(WebKitWebView* view);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  std::mutex mutex_;
  // The next message index of each channel, by page load and channel id.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> next_index_;
  std::atomic<std::uint64_t> page_loads_{0};
  std::atomic<bool> open_{false};
  WebKitWebView* view_ = nullptr;  // main thread only
  WebKitWebView* watched_ = nullptr;  // main thread only; cleared by GLib when the view goes
  gulong load_changed_ = 0;
  GtkWidget* toplevel_ = nullptr;  // main thread only; cleared by GLib when the window goes
  gulong focus_in_ = 0;
  gulong focus_out_ = 0;
  gulong state_ = 0;
};

}  // namespace zelt::shell
