#pragma once
// The hidden-window seam over the shell: each operation runs on the main
// thread and the calling worker waits for it. Until a shell is attached (and
// after it is gone) operations fail as in a process without windows; a wait
// that the main loop will never serve (the shell went first) ends then too.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "core/hidden_windows.h"

namespace zelt::shell {

class DesktopShell;

class ShellHiddenWindows : public platform::HiddenWindows {
 public:
  // Main thread: the shell that makes the windows, or null.
  void attach(DesktopShell* shell);

  void open(platform::HiddenWindowSpec spec) override;
  void evaluate(const std::string& label, const std::string& script) override;
  bool is_open(const std::string& label) override;
  void destroy(const std::string& label) override;
  std::vector<std::string> labels() override;

 private:
  // Runs `job` on the main thread and hands back what it returned (or threw);
  // without a shell, or when the shell goes before the job ran, throws the
  // sentence of a process without windows.
  template <class F>
  auto on_main_and_wait(F job) -> decltype(job());

  DesktopShell* shell_ = nullptr;  // main thread only
  std::atomic<bool> attached_{false};
  std::mutex waits_mutex_;
  std::uint64_t next_wait_ = 0;
  std::map<std::uint64_t, std::function<void()>> abandon_;  // the open waits
};

}  // namespace zelt::shell
