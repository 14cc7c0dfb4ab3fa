#pragma once
// Events and channel messages from the core to the page of "main", in the
// order they were sent, each as one script run on the main thread. The page
// also hears when its window gains or loses the keyboard focus.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <webkit2/webkit2.h>

#include "core/seams.h"

namespace zelt::shell {

// Sent when the window of "main" gains or loses the keyboard focus: {label, focused}.
inline constexpr const char* kWindowFocusEvent = "window-focus-changed";

class WindowEventSink : public platform::EventSink {
 public:
  ~WindowEventSink() override;
  void emit(std::string_view event, const Json& payload) override;
  void send_channel(std::uint64_t channel_id, const Json& message) override;

  // On the main thread: the view that receives (none while "main" is not open).
  void attach(WebKitWebView* view);
  void detach();

 private:
  void run_script(std::string script);
  void watch_focus(GtkWidget* toplevel);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);

  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::uint64_t> next_index_;
  WebKitWebView* view_ = nullptr;  // main thread only
  GtkWidget* toplevel_ = nullptr;  // main thread only; cleared by GLib when the window goes
  gulong focus_in_ = 0;
  gulong focus_out_ = 0;
};

}  // namespace zelt::shell
