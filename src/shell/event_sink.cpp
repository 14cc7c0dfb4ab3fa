/*
 * Turns events and channel messages into scripts and runs them in the attached web view. Sending
 * may happen on other threads, so it only builds the text and queues it through on_main; the view
 * and its signal handlers belong to the main thread. attach() and detach() turn delivery on and
 * off. The load counter, raised at each committed load, ties a channel message to its page and is
 * compared twice: when the message is sent and when its script runs.
 */
#include "shell/event_sink.h"

#include <memory>

#include "desktop/window_labels.h"
#include "shell/bridge_script.h"
#include "shell/desktop_shell.h"
#include "shell/main_queue.h"

namespace zelt::shell {

// No page load is passed on, so an event goes to whichever app page is showing when its turn
// comes.
void WindowEventSink::emit(std::string_view event, const Json& payload) { run_script(event_script(event, payload)); }

// True means the message was queued, not that the page got it: run_in_page() can still drop it if
// the page changes meanwhile.
bool WindowEventSink::send_channel(std::uint64_t channel_id, std::uint64_t page_load, const Json& message) {
  std::uint64_t index;
  {
    // The same lock covers the count and the clearing in on_load_changed(), so no index can be
    // added for a load that has just ended.
    std::lock_guard lock(mutex_);
    if (!open_.load() || page_load != page_loads_.load()) return false;
    // A missing key starts at zero, so a channel's first message in a load gets 0 and its second
    // gets 1.
    index = next_index_[{page_load, channel_id}]++;
  }
  run_script(channel_script(channel_id, index, message), page_load);
  return true;
}

WindowEventSink::~WindowEventSink() {
  // The handlers hold a bare pointer to this sink and must be disconnected before it goes.
  watch_focus(nullptr);
  watch_loads(nullptr);
}

void WindowEventSink::attach(WebKitWebView* view) {
  view_ = view;
  open_.store(view != nullptr);
  GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  // For a view not yet placed in a window, GTK returns its topmost ancestor, which is no window;
  // focus is then not watched until attach() is called again.
  watch_focus(toplevel && gtk_widget_is_toplevel(toplevel) ? toplevel : nullptr);
  watch_loads(view);
}

void WindowEventSink::detach() {
  view_ = nullptr;
  open_.store(false);
  watch_focus(nullptr);
  watch_loads(nullptr);
}

void WindowEventSink::watch_loads(WebKitWebView* view) {
  // Null here also when GLib cleared it because the view was destroyed; its handler went with it.
  if (watched_) {
    g_signal_handler_disconnect(watched_, load_changed_);
    g_object_remove_weak_pointer(G_OBJECT(watched_), reinterpret_cast<gpointer*>(&watched_));
    watched_ = nullptr;
  }
  if (!view) return;
  watched_ = view;
  g_object_add_weak_pointer(G_OBJECT(watched_), reinterpret_cast<gpointer*>(&watched_));
  load_changed_ = g_signal_connect(watched_, "load-changed", G_CALLBACK(&WindowEventSink::on_load_changed), this);
}

void WindowEventSink::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // Until the commit the old page is still the one showing, so its channels stay valid.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* sink = static_cast<WindowEventSink*>(self);
  std::lock_guard lock(sink->mutex_);
  sink->page_loads_.fetch_add(1);
  // The channels of earlier loads are gone with their page.
  sink->next_index_.clear();
}

void WindowEventSink::watch_focus(GtkWidget* toplevel) {
  if (toplevel_) {
    g_signal_handler_disconnect(toplevel_, focus_in_);
    g_signal_handler_disconnect(toplevel_, focus_out_);
    g_signal_handler_disconnect(toplevel_, state_);
    g_object_remove_weak_pointer(G_OBJECT(toplevel_), reinterpret_cast<gpointer*>(&toplevel_));
    toplevel_ = nullptr;
  }
  if (!toplevel) return;
  toplevel_ = toplevel;
  g_object_add_weak_pointer(G_OBJECT(toplevel_), reinterpret_cast<gpointer*>(&toplevel_));
  focus_in_ = g_signal_connect(toplevel_, "focus-in-event", G_CALLBACK(&WindowEventSink::on_focus), this);
  focus_out_ = g_signal_connect(toplevel_, "focus-out-event", G_CALLBACK(&WindowEventSink::on_focus), this);
  state_ = g_signal_connect(toplevel_, "window-state-event", G_CALLBACK(&WindowEventSink::on_state), this);
}

gboolean WindowEventSink::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  // One handler serves both signals: `in` is nonzero for focus gained and zero for focus lost.
  static_cast<WindowEventSink*>(self)->emit(kWindowFocusEvent,
                                            Json{{"label", std::string(desktop::kMainWindow)}, {"focused", event->in != 0}});
  return FALSE;
}

gboolean WindowEventSink::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  // Focus changes arrive here too; the page's title bar follows only the window's shape.
  constexpr auto kShape = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED |
                          GDK_WINDOW_STATE_TILED;
  if ((event->changed_mask & kShape) == 0) return FALSE;
  // Read from the new state, not the changed bits: a window going fullscreen still reports true if
  // its maximized bit stays set.
  bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  static_cast<WindowEventSink*>(self)->emit(kWindowResizedEvent,
                                            Json{{"label", std::string(desktop::kMainWindow)}, {"maximized", maximized}});
  return FALSE;
}

void WindowEventSink::run_script(std::string script, std::optional<std::uint64_t> page_load) {
  on_main([this, script = std::move(script), page_load] { run_in_page(script, page_load); });
}

bool WindowEventSink::run_in_page(const std::string& script, std::optional<std::uint64_t> page_load,
                                  std::function<void(bool)> ran) {
  if (!view_ || !shows_app_origin(view_)) return false;
  // A message sent during load 3 is dropped here once the count is 4.
  if (page_load && *page_load != page_loads_.load()) return false;
  GAsyncReadyCallback finished = nullptr;
  gpointer data = nullptr;
  if (ran) {
    finished = [](GObject* view, GAsyncResult* result, gpointer heard) {
      // Takes back the copy allocated below, so it is freed after its one call.
      std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(heard));
      GError* error = nullptr;
      JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
      if (value) g_object_unref(value);
      (*done)(error == nullptr);
      if (error) g_error_free(error);
    };
    // The result arrives after this function has returned, so the callback must live on the heap
    // until then.
    data = new std::function<void(bool)>(std::move(ran));
  }
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, finished, data);
  return true;
}

}  // namespace zelt::shell
