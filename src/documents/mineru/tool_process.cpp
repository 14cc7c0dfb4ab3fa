/*
 * Runs one program to its end or its deadline, emptying both of its pipes all the while so that it
 * cannot stall on a full one. One poll loop waits for the two streams and the program's end, and a
 * run is complete only when both streams have closed and the program has ended. The leader is
 * looked at without being reaped until the last step, so its id still names the group when signals
 * are sent. Normal end, timeout and exception each reap it.
 */
#include "documents/mineru/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fmt/format.h>

#include "core/error.h"
#include "core/process/child_start.h"

namespace zelt::documents {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(int err) {
  throw AppError::other(fmt::format("Failed to run MinerU: {}", AppError::io_errno(err).message()));
}

// The program's end without reaping it (its group id stays reserved), or none while it runs.
std::optional<ChildEnd> ended(pid_t pid) { return peek_child_end(pid, fail); }

// Rounded up, so 0.4 ms left waits 1 ms instead of spinning on a zero timeout. Without a
// descriptor for the end, the wait is at most 50 ms, as the end is then noticed only by asking
// again. Ten minutes left gives 60,000 ms, and the caller's loop simply comes round again.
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
      // When the state cannot be told, the grace period is given up and the kill follows at once.
      break;
    }
    pollfd one{end_fd, POLLIN, 0};
    ::poll(&one, end_fd >= 0 ? 1 : 0, poll_timeout(grace_end, end_fd >= 0));
  }
  // Also the processes the leader left behind, while its id still names the group.
  ::kill(-pid, SIGKILL);
  reap_child(pid);
}

// Reads what is there; false once the stream has ended.
bool drain(UniqueFd& fd, std::string* keep) {
  char buffer[8'192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      // Bytes past the limit are still read but dropped, so the program can go on writing. With
      // 4,000 bytes kept and 200 read, 96 are added.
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
  StartedChild child = start_child_in_own_group(ChildStart{program, arguments, std::nullopt, {}}, fail);
  const pid_t pid = child.pid;
  UniqueFd out_read = std::move(child.stdout_read);
  UniqueFd err_read = std::move(child.stderr_read);
  UniqueFd end_fd = std::move(child.end);
  ToolRun run;
  try {
    for (UniqueFd* fd : {&out_read, &err_read})
      if (::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) | O_NONBLOCK) != 0) fail(errno);
    std::optional<ChildEnd> end;
    for (;;) {
      if (!end) end = ended(pid);
      // A process the leader left behind can hold a stream open, so the leader's end alone does
      // not finish the run.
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
      // Both streams are tried whatever poll reported; being non-blocking, an empty one just
      // returns.
      if (out_read.valid()) drain(out_read, nullptr);
      if (err_read.valid()) drain(err_read, &run.error_output);
    }
    if (run.timed_out) {
      end_group(pid, end_fd.get());
      return run;
    }
    run.exit_code = end->exit_code;
    reap_child(pid);
    return run;
  } catch (...) {
    end_group(pid, end_fd.get());
    throw;
  }
}

}  // namespace zelt::documents
