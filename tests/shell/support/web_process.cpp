/*
 * Walks /proc and returns the pid of the first web process whose parent is this process, or 0.
 */
#include "shell/support/web_process.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zelt::testing {

int web_process_pid() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (!(stat >> pid >> name >> state >> parent)) continue;
    // The kernel cuts a process name to 15 characters, hence the missing last letter.
    if (name == "(WebKitWebProces)" && parent == std::to_string(getpid())) return std::stoi(pid);
  }
  return 0;
}

}  // namespace zelt::testing
