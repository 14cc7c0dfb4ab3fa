/*
 * Runs `sleep 600` as a child process whose file action, added by the factory's callback, opens a
 * file or changes folder first, and keeps its process id in an OtherProcess until end() kills and
 * reaps it.
 */
#include "support/other_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <stdexcept>
#include <string>

extern char** environ;

namespace zelt::testing {

namespace {

// The file actions run before the program does, so they have happened when
// posix_spawn returns.
pid_t spawn_sleep(const std::function<int(posix_spawn_file_actions_t&)>& prepare) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  pid_t pid = -1;
  std::string program = "sleep";
  std::string seconds = "600";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  int failed = prepare(actions);
  // The posix_spawn functions return the error number instead of setting errno, so one variable
  // serves both steps and a failed action skips the start.
  if (failed == 0) failed = posix_spawnp(&pid, "sleep", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("the other program did not start: " + std::to_string(failed));
  return pid;
}

}  // namespace

OtherProcess OtherProcess::holding_open(const std::filesystem::path& file) {
  return OtherProcess(spawn_sleep([&](posix_spawn_file_actions_t& actions) {
    return posix_spawn_file_actions_addopen(&actions, 3, file.c_str(), O_RDONLY, 0);
  }));
}

OtherProcess OtherProcess::working_in(const std::filesystem::path& folder) {
  return OtherProcess(spawn_sleep([&](posix_spawn_file_actions_t& actions) {
    return posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }));
}

void OtherProcess::end() {
  // After end() or a move the id is -1, and kill(-1) would signal every process the user may
  // signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace zelt::testing
