#pragma once
// The hidden-window seam over the shell: each operation runs on the main
// thread and the calling worker waits for it. Until a shell is attached (and
// after it is gone) operations fail as in a process without windows; a wait
// that the main loop will never serve (the shell went first) ends then too.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <webkit2/webkit2.h>
#include <mutex>

#include "core/hidden_windows.h"
#include "core/web_view_host.h"

namespace zelt::shell {

class DesktopShell;

class ShellHiddenWindows : public platform::HiddenWindows, public platform::WebViewHost {
 public:
  // Main thread: the shell that makes the windows, or null.
  void attach(DesktopShell* shell);

  void open(platform::HiddenWindowSpec spec) override;
  void evaluate(const std::string& label, const std::string& script) override;
  bool is_open(const std::string& label) override;
  void destroy(const std::string& label) override;
  std::vector<std::string> labels() override;

  // The export's web-view steps: sent to the main thread without waiting.
  // Returns once the page has finished loading too (or failed to), so that it
  // is measured and printed whole.
  void open_view(platform::HiddenWindowSpec spec) override;
  std::shared_ptr<platform::OneAnswer> evaluate_text(const std::string& label, std::string script) override;
  std::shared_ptr<platform::OneAnswer> page_pdf(const std::string& label) override;
  void close_view(const std::string& label) override { destroy(label); }

 private:
  // Runs `job` on the main thread and hands back what it returned (or threw);
  // without a shell, or when the shell goes before the job ran, throws the
  // sentence of a process without windows.
  static constexpr std::chrono::seconds kPageLoadLimit{20};
  // Opens the window and runs `then` with its view in the same main-thread job.
  void open_then(platform::HiddenWindowSpec spec, std::function<void(WebKitWebView*)> then);
  // Posts `step` with the window's view (null when it is gone); throws when
  // no shell is attached.
  std::shared_ptr<platform::OneAnswer> post_step(
      const std::string& label, std::function<void(WebKitWebView*, std::shared_ptr<platform::OneAnswer>)> step);
  template <class F>
  auto on_main_and_wait(F job) -> decltype(job());

  DesktopShell* shell_ = nullptr;  // main thread only
  std::atomic<bool> attached_{false};
  std::mutex waits_mutex_;
  std::uint64_t next_wait_ = 0;
  std::map<std::uint64_t, std::function<void()>> abandon_;  // the open waits
};

}  // namespace zelt::shell
