#pragma once
// One started shell: "<shell> -lc <command>" in the working folder, the leader
// of a process group of its own (so that a kill reaches everything it started),
// standard input from /dev/null, its two output streams on pipes, and every
// other descriptor of the application closed. Its end is learnt without
// reaping it, so the group's id stays ours until the group has been killed.
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

#include "commands/run/run_groups.h"
#include "core/process/child_start.h"

namespace zelt {
class Core;
}

namespace zelt::run {

struct ShellLaunch {
  std::filesystem::path shell;
  // Handed over unchanged.
  std::string command;
  // Absolute; also the value of ZELT_WORKSPACE.
  std::filesystem::path folder;
};

// How the shell ended: its exit code, or none when a signal ended it.
using ShellEnd = ChildEnd;

class ShellProcess {
 public:
  // Throws AppError Other "Could not start the shell: …".
  ShellProcess(Core& core, const ShellLaunch& launch);
  // A run given up on (a failure on the way): its group is killed.
  ~ShellProcess();
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  int stdout_fd() const { return stdout_.get(); }
  int stderr_fd() const { return stderr_.get(); }
  // Readable once the shell has ended; -1 when the kernel offers no such
  // descriptor, and then `check_end` is asked now and then.
  int end_fd() const { return end_.get(); }
  // Readable once the end of the core has killed the group.
  int stop_fd() const { return group_->stop_fd(); }

  // The shell's end once it came (the shell is not reaped); none while it
  // runs. Throws AppError Other "Could not wait for the command: …".
  std::optional<ShellEnd> check_end();
  // SIGKILL to the group, then to the shell, which is reaped; never fails.
  void kill_run_group();
  // Reaps a shell that has ended by itself; what it left running stays.
  void reap();
  // Stops reading: a process that keeps a pipe open no longer holds the run.
  void close_output();

 private:
  void wait_reaped();

  pid_t pid_ = -1;
  bool reaped_ = false;
  UniqueFd stdout_;
  UniqueFd stderr_;
  UniqueFd end_;
  std::optional<LiveRunGroup> group_;
};

}  // namespace zelt::run
