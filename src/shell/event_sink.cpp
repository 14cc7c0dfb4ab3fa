#include "shell/event_sink.h"

#include "desktop/window_labels.h"
#include "shell/bridge_script.h"
#include "shell/desktop_shell.h"
#include "shell/main_queue.h"

namespace zelt::shell {

void WindowEventSink::emit(std::string_view event, const Json& payload) { run_script(event_script(event, payload)); }

void WindowEventSink::send_channel(std::uint64_t channel_id, const Json& message) {
  std::uint64_t index;
  {
    std::lock_guard lock(mutex_);
    index = next_index_[channel_id]++;
  }
  run_script(channel_script(channel_id, index, message));
}

WindowEventSink::~WindowEventSink() { watch_focus(nullptr); }

void WindowEventSink::attach(WebKitWebView* view) {
  view_ = view;
  GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  watch_focus(toplevel && gtk_widget_is_toplevel(toplevel) ? toplevel : nullptr);
}

void WindowEventSink::detach() {
  view_ = nullptr;
  watch_focus(nullptr);
}

void WindowEventSink::watch_focus(GtkWidget* toplevel) {
  if (toplevel_) {
    g_signal_handler_disconnect(toplevel_, focus_in_);
    g_signal_handler_disconnect(toplevel_, focus_out_);
    g_object_remove_weak_pointer(G_OBJECT(toplevel_), reinterpret_cast<gpointer*>(&toplevel_));
    toplevel_ = nullptr;
  }
  if (!toplevel) return;
  toplevel_ = toplevel;
  g_object_add_weak_pointer(G_OBJECT(toplevel_), reinterpret_cast<gpointer*>(&toplevel_));
  focus_in_ = g_signal_connect(toplevel_, "focus-in-event", G_CALLBACK(&WindowEventSink::on_focus), this);
  focus_out_ = g_signal_connect(toplevel_, "focus-out-event", G_CALLBACK(&WindowEventSink::on_focus), this);
}

gboolean WindowEventSink::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  static_cast<WindowEventSink*>(self)->emit(kWindowFocusEvent,
                                            Json{{"label", std::string(desktop::kMainWindow)}, {"focused", event->in != 0}});
  return FALSE;
}

void WindowEventSink::run_script(std::string script) {
  on_main([this, script = std::move(script)] {
    if (!view_ || !shows_app_origin(view_)) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

}  // namespace zelt::shell
