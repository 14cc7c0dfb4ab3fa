#include "shell/shell_hidden_windows.h"

#include <future>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "shell/desktop_shell.h"
#include "shell/main_queue.h"

namespace zelt::shell {

namespace {

// Runs `job` on the main thread and hands back what it returned (or threw).
template <class F>
auto on_main_and_wait(F job) -> decltype(job()) {
  using Result = decltype(job());
  auto done = std::make_shared<std::promise<Result>>();
  on_main([done, job = std::move(job)]() mutable {
    try {
      if constexpr (std::is_void_v<Result>) {
        job();
        done->set_value();
      } else {
        done->set_value(job());
      }
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  return done->get_future().get();
}

}  // namespace

void ShellHiddenWindows::attach(DesktopShell* shell) { shell_ = shell; }

void ShellHiddenWindows::open(platform::HiddenWindowSpec spec) {
  auto shared = std::make_shared<platform::HiddenWindowSpec>(std::move(spec));
  on_main_and_wait([this, shared] {
    if (!shell_) throw std::runtime_error(std::string(platform::kNoHiddenWindows));
    const std::string label = shared->label;
    if (shell_->windows().find(label) || !shell_->open_filtered_view(std::move(*shared)))
      throw std::runtime_error(fmt::format("a window labelled {} is already open", label));
  });
}

void ShellHiddenWindows::evaluate(const std::string& label, const std::string& script) {
  on_main_and_wait([this, label, script] {
    if (!shell_) throw std::runtime_error(std::string(platform::kNoHiddenWindows));
    const WebWindow* window = shell_->windows().find(label);
    if (!window) throw std::runtime_error(fmt::format("no window is labelled {}", label));
    webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

bool ShellHiddenWindows::is_open(const std::string& label) {
  return on_main_and_wait([this, label] { return shell_ && shell_->windows().find(label) != nullptr; });
}

void ShellHiddenWindows::destroy(const std::string& label) {
  on_main_and_wait([this, label] {
    if (shell_) shell_->destroy_window(label);
  });
}

std::vector<std::string> ShellHiddenWindows::labels() {
  return on_main_and_wait([this] { return shell_ ? shell_->windows().labels() : std::vector<std::string>{}; });
}

}  // namespace zelt::shell
