/*
 * Lets other threads open, script, query and close windows of the shell, whose work is done on the
 * main thread. Calls that need a result go through on_main_and_wait, which blocks the caller;
 * evaluate_text and page_pdf go through post_step, which returns an answer object to be filled
 * later. attach ties this object to the shell, and attach with null releases whoever is still
 * waiting. Jobs check the shell again when they run, since it may have gone after they were
 * queued.
 */
#include "shell/shell_hidden_windows.h"

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "shell/desktop_shell.h"
#include "shell/main_queue.h"
#include "shell/web_view_steps.h"

namespace zelt::shell {

namespace {

std::runtime_error no_windows() { return std::runtime_error(std::string(platform::kNoHiddenWindows)); }

}  // namespace

// Posts the job to the main thread and blocks until it has a result, has thrown, or the shell
// goes. An exception from the job is thrown again in the caller.
template <class F>
auto ShellHiddenWindows::on_main_and_wait(F job) -> decltype(job()) {
  using Result = decltype(job());
  // Shared by the caller, the queued job and the abandon entry, since a job may still run after
  // its caller has given up.
  struct Wait {
    std::mutex mutex;
    bool settled = false;
    std::promise<Result> done;
    // The first outcome counts: the job's, or the shell's going.
    void settle(const std::function<void(std::promise<Result>&)>& set) {
      std::lock_guard lock(mutex);
      // A promise accepts one outcome and throws on a second, so later ones are dropped here.
      if (settled) return;
      settled = true;
      set(done);
    }
  };
  if (!attached_) throw no_windows();
  auto wait = std::make_shared<Wait>();
  auto future = wait->done.get_future();
  std::uint64_t id;
  {
    // Registered before the job is posted, so a shell that goes from here on finds this wait and
    // can end it.
    std::lock_guard lock(waits_mutex_);
    id = next_wait_++;
    abandon_[id] = [wait] { wait->settle([](auto& p) { p.set_exception(std::make_exception_ptr(no_windows())); }); };
  }
  on_main([wait, job = std::move(job)]() mutable {
    try {
      if constexpr (std::is_void_v<Result>) {
        job();
        wait->settle([](auto& p) { p.set_value(); });
      } else {
        Result result = job();
        wait->settle([&](auto& p) { p.set_value(std::move(result)); });
      }
    } catch (...) {
      auto error = std::current_exception();
      wait->settle([&](auto& p) { p.set_exception(error); });
    }
  });
  // The shell may have gone between the check above and the registration.
  if (!attached_) wait->settle([](auto& p) { p.set_exception(std::make_exception_ptr(no_windows())); });
  // A destructor, so that the entry is removed whether get returns or throws.
  struct Unregister {
    ShellHiddenWindows* self;
    std::uint64_t id;
    ~Unregister() {
      std::lock_guard lock(self->waits_mutex_);
      self->abandon_.erase(id);
    }
  } unregister{this, id};
  return future.get();
}

void ShellHiddenWindows::attach(DesktopShell* shell) {
  shell_ = shell;
  // Cleared before the waits are read: a caller that registers too late for the copy below sees
  // the flag in its second check and settles its own wait.
  attached_ = shell != nullptr;
  if (shell) return;
  std::map<std::uint64_t, std::function<void()>> waits;
  {
    std::lock_guard lock(waits_mutex_);
    // Copied so that the callbacks run without the mutex, which the woken callers need to remove
    // their entries.
    waits = abandon_;
  }
  for (auto& [id, abandon] : waits) abandon();
}

void ShellHiddenWindows::open(platform::HiddenWindowSpec spec) { open_then(std::move(spec), nullptr); }

void ShellHiddenWindows::open_then(platform::HiddenWindowSpec spec, std::function<void(WebKitWebView*)> then) {
  auto shared = std::make_shared<platform::HiddenWindowSpec>(std::move(spec));
  on_main_and_wait([this, shared, then = std::move(then)] {
    if (!shell_) throw no_windows();
    // Copied first, because the next line moves the spec away and the error text still needs the
    // label.
    const std::string label = shared->label;
    WebKitWebView* view = shell_->windows().find(label) ? nullptr : shell_->open_filtered_view(std::move(*shared));
    if (!view) throw std::runtime_error(fmt::format("a window labelled {} is already open", label));
    if (then) then(view);
  });
}

void ShellHiddenWindows::open_view(platform::HiddenWindowSpec spec) {
  auto loaded = std::make_shared<platform::OneAnswer>();
  // Watched in the job that starts the load, so its end cannot be missed.
  open_then(std::move(spec), [loaded](WebKitWebView* view) { watch_load_step(view, loaded); });
  // A page that never finishes loading is measured as it stands.
  loaded->wait_for(kPageLoadLimit);
}

// Waits only until the script has been handed to WebKit. With no callback given, its result and
// any script error do not reach the caller.
void ShellHiddenWindows::evaluate(const std::string& label, const std::string& script) {
  on_main_and_wait([this, label, script] {
    if (!shell_) throw no_windows();
    const WebWindow* window = shell_->windows().find(label);
    if (!window) throw std::runtime_error(fmt::format("no window is labelled {}", label));
    webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

// With no shell there are no windows, so the exception becomes false; destroy and labels treat it
// in the same way.
bool ShellHiddenWindows::is_open(const std::string& label) {
  try {
    return on_main_and_wait([this, label] { return shell_ && shell_->windows().find(label) != nullptr; });
  } catch (const std::runtime_error&) {
    return false;
  }
}

void ShellHiddenWindows::destroy(const std::string& label) {
  try {
    on_main_and_wait([this, label] {
      if (shell_) shell_->destroy_window(label);
    });
  } catch (const std::runtime_error&) {
    // no shell: no window left to destroy
  }
}

std::vector<std::string> ShellHiddenWindows::labels() {
  try {
    return on_main_and_wait([this] { return shell_ ? shell_->windows().labels() : std::vector<std::string>{}; });
  } catch (const std::runtime_error&) {
    return {};
  }
}

// Does not wait: the caller gets the answer object at once and the step fills it later. The step
// runs even when no window has the label, with a null view, so each step must accept null.
std::shared_ptr<platform::OneAnswer> ShellHiddenWindows::post_step(
    const std::string& label, std::function<void(WebKitWebView*, std::shared_ptr<platform::OneAnswer>)> step) {
  if (!attached_) throw no_windows();
  auto answer = std::make_shared<platform::OneAnswer>();
  on_main([this, label, step = std::move(step), answer]() mutable {
    const WebWindow* window = shell_ ? shell_->windows().find(label) : nullptr;
    step(window ? window->view : nullptr, std::move(answer));
  });
  // A shell that went before the step ran leaves nothing to answer it.
  if (!attached_) answer->close();
  return answer;
}

std::shared_ptr<platform::OneAnswer> ShellHiddenWindows::evaluate_text(const std::string& label, std::string script) {
  return post_step(label, [script = std::move(script)](WebKitWebView* view, std::shared_ptr<platform::OneAnswer> a) {
    evaluate_text_step(view, script, std::move(a));
  });
}

// The step function already has the signature post_step expects, so it is passed as it is.
std::shared_ptr<platform::OneAnswer> ShellHiddenWindows::page_pdf(const std::string& label) {
  return post_step(label, &print_pdf_step);
}

}  // namespace zelt::shell
