#pragma once
// The hidden-window seam over the shell: each operation runs on the main
// thread and the calling worker waits for it. Until a shell is attached (and
// after it is gone) operations fail as in a process without windows.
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
  DesktopShell* shell_ = nullptr;  // main thread only
};

}  // namespace zelt::shell
