#include "documents/mineru/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/tree/tree_walk.h"

extern char** environ;

namespace zelt::documents {

namespace {

using Clock = std::chrono::steady_clock;
using sync::UniqueFd;

[[noreturn]] void fail(int err) {
  throw AppError::other(fmt::format("Failed to run MinerU: {}", AppError::io_errno(err).message()));
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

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

pid_t spawn_tool(const std::filesystem::path& program, const std::vector<std::string>& arguments, const Pipe& out,
                 const Pipe& err) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  // A group of its own, and signals as a freshly started program has them.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);

  std::vector<std::string> texts;
  texts.push_back(program.native());
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (const int rc = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
      rc != 0)
    fail(rc);
  return pid;
}

// Readable once the process has ended; -1 when the kernel has no such descriptor.
int open_end_fd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The program's end without reaping it (its group id stays reserved), or none while it runs.
std::optional<siginfo_t> ended(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == EINTR) continue;
    fail(errno);
  }
  if (info.si_pid == 0) return std::nullopt;
  return info;
}

int poll_timeout(Clock::time_point until, bool have_end_fd) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  const long long capped = have_end_fd ? left : std::min<long long>(left, 50);
  return static_cast<int>(std::clamp<long long>(capped, 0, 60'000));
}

// The group after its deadline: asked to end, then killed, and the leader reaped.
void end_group(pid_t pid, int end_fd) {
  ::kill(-pid, SIGTERM);
  const auto grace_end = Clock::now() + kToolTermGrace;
  while (Clock::now() < grace_end) {
    try {
      if (ended(pid)) break;
    } catch (const AppError&) {
      break;
    }
    pollfd one{end_fd, POLLIN, 0};
    ::poll(&one, end_fd >= 0 ? 1 : 0, poll_timeout(grace_end, end_fd >= 0));
  }
  // Also the processes the leader left behind, while its id still names the group.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Reads what is there; false once the stream has ended.
bool drain(UniqueFd& fd, std::string* keep) {
  char buffer[8'192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      if (keep && keep->size() < kKeptErrorBytes)
        keep->append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kKeptErrorBytes - keep->size()));
      continue;
    }
    if (n == 0) {
      fd = UniqueFd();
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;
    fail(errno);
  }
}

}  // namespace

ToolRun run_tool_process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         Clock::time_point deadline) {
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  const pid_t pid = spawn_tool(program, arguments, out, err);
  // The write ends close here, so the streams end when the program's processes do.
  UniqueFd out_read = std::move(out.read);
  UniqueFd err_read = std::move(err.read);
  out = Pipe{};
  err = Pipe{};
  UniqueFd end_fd(open_end_fd(pid));
  ToolRun run;
  try {
    for (UniqueFd* fd : {&out_read, &err_read})
      if (::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) | O_NONBLOCK) != 0) fail(errno);
    std::optional<siginfo_t> end;
    for (;;) {
      if (!end) end = ended(pid);
      if (end && !out_read.valid() && !err_read.valid()) break;
      if (Clock::now() >= deadline) {
        run.timed_out = true;
        break;
      }
      pollfd fds[3];
      nfds_t count = 0;
      if (out_read.valid()) fds[count++] = pollfd{out_read.get(), POLLIN, 0};
      if (err_read.valid()) fds[count++] = pollfd{err_read.get(), POLLIN, 0};
      if (!end && end_fd.valid()) fds[count++] = pollfd{end_fd.get(), POLLIN, 0};
      const int ready = ::poll(fds, count, poll_timeout(deadline, end || end_fd.valid()));
      if (ready < 0 && errno != EINTR) fail(errno);
      if (out_read.valid()) drain(out_read, nullptr);
      if (err_read.valid()) drain(err_read, &run.error_output);
    }
    if (run.timed_out) {
      end_group(pid, end_fd.get());
      return run;
    }
    if (end->si_code == CLD_EXITED) run.exit_code = end->si_status;
    reap(pid);
    return run;
  } catch (...) {
    end_group(pid, end_fd.get());
    throw;
  }
}

}  // namespace zelt::documents
