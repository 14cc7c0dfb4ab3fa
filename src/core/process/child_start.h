#pragma once
// A program started without a shell as the leader of a process group of its
// own (so that a kill reaches everything it starts), with standard input from
// /dev/null, both output streams on pipes, every other descriptor of this
// process closed, and signals as a freshly started program has them. Its end
// is learnt without reaping it, so the group's id stays the caller's until the
// group has been dealt with.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/process/unique_fd.h"

namespace zelt {

struct ChildStart {
  std::filesystem::path program;
  // The arguments after the program's own name.
  std::vector<std::string> arguments;
  // None: this process's environment.
  std::optional<std::vector<std::string>> environment;
  // Empty: this process's working folder.
  std::filesystem::path folder;
};

struct StartedChild {
  pid_t pid = -1;
  UniqueFd stdout_read;
  UniqueFd stderr_read;
  // Readable once the child has ended; invalid when the kernel offers no such descriptor.
  UniqueFd end;
};

// How a child ended: its exit code, or none when a signal ended it.
struct ChildEnd {
  std::optional<int> exit_code;
};

// Turns an errno value into the caller's own error; never returns.
using ChildFailure = void (*)(int error);

// The write ends of the pipes are closed here, so the streams end when the
// child's processes do. Throws what `fail` throws.
StartedChild start_child_in_own_group(const ChildStart& start, ChildFailure fail);

// The child's end without reaping it, or none while it runs. Throws what `fail` throws.
std::optional<ChildEnd> peek_child_end(pid_t pid, ChildFailure fail);

// Waits for the child and reaps it.
void reap_child(pid_t pid);

}  // namespace zelt
