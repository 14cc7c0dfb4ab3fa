#include "commands/run/shell_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"

extern char** environ;

namespace zelt::run {

namespace {

[[noreturn]] void fail_to_start(int err) {
  throw AppError::other(fmt::format("Could not start the shell: {}", AppError::io_errno(err).message()));
}

// The application's own environment with the two variables of a workspace command.
std::vector<std::string> child_environment(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("ZELT_WORKSPACE=") || text.starts_with("PYTHONUNBUFFERED=")) continue;
    out.emplace_back(text);
  }
  out.push_back("ZELT_WORKSPACE=" + folder.native());
  // Python programs the command runs write as they go, so the tails and the log keep up.
  out.push_back("PYTHONUNBUFFERED=1");
  return out;
}

struct Pipe {
  sync::UniqueFd read;
  sync::UniqueFd write;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail_to_start(errno);
  return Pipe{sync::UniqueFd(fds[0]), sync::UniqueFd(fds[1])};
}

// The file actions and attributes of one start, released on every way out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
};

pid_t spawn_shell(const ShellLaunch& launch, const Pipe& out, const Pipe& err) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  posix_spawn_file_actions_addchdir_np(&setup.actions, launch.folder.c_str());
  // A new group led by the shell; signals as a freshly started program has
  // them, whatever this process blocks or ignores (a broken pipe, say).
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);

  std::string shell = launch.shell.native();
  std::string flag = "-lc";
  std::string command = launch.command;
  char* argv[] = {shell.data(), flag.data(), command.data(), nullptr};
  std::vector<std::string> env = child_environment(launch.folder);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  if (const int rc = ::posix_spawn(&pid, shell.c_str(), &setup.actions, &setup.attributes, argv, envp.data()); rc != 0)
    fail_to_start(rc);
  return pid;
}

// A descriptor that becomes readable when the process ends, or -1. Through the
// system call itself: glibc 2.36's <sys/pidfd.h> declares it without C linkage.
int open_end_fd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

ShellProcess::ShellProcess(Core& core, const ShellLaunch& launch) {
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  pid_ = spawn_shell(launch, out, err);
  // The write ends go with this scope, so the pipes end when the command's processes do.
  stdout_ = std::move(out.read);
  stderr_ = std::move(err.read);
  end_ = sync::UniqueFd(open_end_fd(pid_));
  try {
    group_.emplace(core, pid_);
  } catch (...) {
    ::kill(-pid_, SIGKILL);
    wait_reaped();
    throw;
  }
}

ShellProcess::~ShellProcess() {
  if (!reaped_) kill_run_group();
}

std::optional<ShellEnd> ShellProcess::check_end() {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == EINTR) continue;
    throw AppError::other(fmt::format("Could not wait for the command: {}", AppError::io_errno(errno).message()));
  }
  if (info.si_pid == 0) return std::nullopt;
  if (info.si_code == CLD_EXITED) return ShellEnd{info.si_status};
  return ShellEnd{std::nullopt};
}

void ShellProcess::kill_run_group() {
  if (reaped_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  wait_reaped();
}

void ShellProcess::reap() {
  if (!reaped_) wait_reaped();
}

void ShellProcess::wait_reaped() {
  // Out of the registry first: once reaped, the group's id may be given out again.
  if (group_) group_->leave();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

void ShellProcess::close_output() {
  stdout_ = sync::UniqueFd();
  stderr_ = sync::UniqueFd();
}

}  // namespace zelt::run
