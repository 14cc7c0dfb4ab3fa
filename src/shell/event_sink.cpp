#include "shell/event_sink.h"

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

void WindowEventSink::attach(WebKitWebView* view) { view_ = view; }
void WindowEventSink::detach() { view_ = nullptr; }

void WindowEventSink::run_script(std::string script) {
  on_main([this, script = std::move(script)] {
    if (!view_ || !shows_app_origin(view_)) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

}  // namespace zelt::shell
