/*
 * Starts a child with posix_spawn in its own process group, its input from /dev/null and its
 * output and errors on two pipes whose read ends go to the caller. peek_child_end reports the end
 * but leaves the child waitable, so the pid stays reserved until reap_child collects it. The code
 * does not handle a return from the failure callback, so that callback must not return.
 */
#include "core/process/child_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace zelt {

namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe make_pipe(ChildFailure fail) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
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

// The pointers lead into the strings, so `texts` must stay alive and unchanged while they are
// used. The final null ends the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// A descriptor that becomes readable when the process ends, or -1. Through the
// system call itself: glibc 2.36's <sys/pidfd.h> declares it without C linkage.
int open_end_fd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

StartedChild start_child_in_own_group(const ChildStart& start, ChildFailure fail) {
  Pipe out = make_pipe(fail);
  Pipe err = make_pipe(fail);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  // dup2 clears close-on-exec on the copy, so 1 and 2 survive the exec while the pipes' own
  // descriptors do not.
  posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  // The folder changes before the exec, so a relative program path is resolved from the new
  // folder.
  if (!start.folder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, start.folder.c_str());
  // Whatever this process blocks or ignores (a broken pipe, say) is not handed down.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The system does not let the action of these two signals be changed.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 makes the child's pid its group id, so one signal to the group reaches its descendants
  // that stay in it.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);

  std::vector<std::string> argv_texts{start.program.native()};
  argv_texts.insert(argv_texts.end(), start.arguments.begin(), start.arguments.end());
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<std::string> env_texts = start.environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp = pointers_to(env_texts);

  StartedChild child;
  // No environment means this process's own is inherited; an empty list means no variables.
  if (const int rc = ::posix_spawn(&child.pid, start.program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                   start.environment ? envp.data() : environ);
      rc != 0)
    fail(rc);
  child.stdout_read = std::move(out.read);
  child.stderr_read = std::move(err.read);
  child.end = UniqueFd(open_end_fd(child.pid));
  return child;
}

std::optional<ChildEnd> peek_child_end(pid_t pid, ChildFailure fail) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == EINTR) continue;
    fail(errno);
  }
  // With WNOHANG a child still running is a success that leaves si_pid at 0.
  if (info.si_pid == 0) return std::nullopt;
  // Exit code 3 gives ChildEnd{3}; an end by a signal gives no code.
  if (info.si_code == CLD_EXITED) return ChildEnd{info.si_status};
  return ChildEnd{std::nullopt};
}

void reap_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace zelt
