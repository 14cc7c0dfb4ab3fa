#include "shell/support/web_process.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zelt::testing {

int web_process_pid() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (!(stat >> pid >> name >> state >> parent)) continue;
    if (name == "(WebKitWebProces)" && parent == std::to_string(getpid())) return std::stoi(pid);
  }
  return 0;
}

std::vector<std::string> thread_names(int pid) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

}  // namespace zelt::testing
