/*
 * Reads a running command's two output streams into the log and the tails until the shell has
 * ended and both streams are closed, the deadline passes or a stop is signalled. Each round checks
 * the end and the deadline, builds a fresh poll list, waits, and then handles what woke it. Where
 * the shell offers no descriptor for its end, the wait is cut into short ticks and the end is
 * asked for in each round.
 */
#include "commands/run/read_run_output.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <string_view>
#include <unistd.h>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::run {

namespace {

using Clock = std::chrono::steady_clock;

// Without a descriptor for the shell's end, its end is looked for this often.
constexpr std::chrono::milliseconds kEndCheckTick{50};

struct Stream {
  int fd;
  OutputTail& tail;
  bool open = true;
};

// One read; false once the stream has ended (its end, or an error, which is
// not reported).
bool pump_once(Stream& stream, RunLog& log, std::array<char, kPumpReadBytes>& buffer) {
  const ssize_t n = ::read(stream.fd, buffer.data(), buffer.size());
  // An interrupted read or one with nothing to give is no end; the stream stays open for the next
  // round.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
  log.write_run_log(chunk);
  stream.tail.add(chunk);
  return true;
}

int poll_timeout_ms(Clock::time_point deadline, bool ticking) {
  // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would give 0 and make the loop spin
  // until the deadline. With ticking, 30 s left gives 50 ms.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (ticking && left > kEndCheckTick) left = kEndCheckTick;
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

RunOutput read_run_output(ShellProcess& shell, RunLog& log, OutputTail& out, OutputTail& err,
                          Clock::time_point deadline) {
  std::array<Stream, 2> streams{Stream{shell.stdout_fd(), out}, Stream{shell.stderr_fd(), err}};
  std::array<char, kPumpReadBytes> buffer;
  RunOutput result;
  for (;;) {
    if (!result.shell_end && shell.end_fd() < 0) result.shell_end = shell.check_end();
    // Both conditions are needed: output can still be in the pipes after the shell ends, and a
    // process it started may hold them open.
    if (result.shell_end && !streams[0].open && !streams[1].open) return result;
    // Tested in every round before waiting, so a command that writes without pause cannot put off
    // the deadline.
    if (Clock::now() >= deadline) {
      result.ending = RunEnding::TimedOut;
      return result;
    }

    // Room for two streams, the shell's end and the stop signal. Closed streams are left out,
    // since poll would report their hang-up at once each time; the positions therefore shift, and
    // -1 means not polled.
    std::array<pollfd, 4> fds{};
    std::size_t count = 0;
    int stream_slot[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      if (!streams[i].open) continue;
      stream_slot[i] = static_cast<int>(count);
      fds[count++] = pollfd{streams[i].fd, POLLIN, 0};
    }
    int end_slot = -1;
    // Left out once the end is known, or a descriptor that stays ready would wake every round.
    if (!result.shell_end && shell.end_fd() >= 0) {
      end_slot = static_cast<int>(count);
      fds[count++] = pollfd{shell.end_fd(), POLLIN, 0};
    }
    const int stop_slot = static_cast<int>(count);
    fds[count++] = pollfd{shell.stop_fd(), POLLIN, 0};

    const bool ticking = !result.shell_end && shell.end_fd() < 0;
    if (::poll(fds.data(), count, poll_timeout_ms(deadline, ticking)) < 0) {
      if (errno == EINTR) continue;
      throw AppError::other(fmt::format("Could not wait for the command: {}", AppError::io_errno(errno).message()));
    }
    // Looked at before the streams, so a stop wins over output that became ready in the same
    // round; that output is not read.
    if (fds[stop_slot].revents != 0) {
      result.ending = RunEnding::Stopped;
      return result;
    }
    // Both streams in one round, standard output first: the log keeps the order they came in.
    for (int i = 0; i < 2; ++i)
      if (stream_slot[i] >= 0 && fds[stream_slot[i]].revents != 0)
        streams[i].open = pump_once(streams[i], log, buffer);
    // Tested after the streams. The loop then goes on reading until both are closed.
    if (end_slot >= 0 && fds[end_slot].revents != 0) result.shell_end = shell.check_end();
  }
}

}  // namespace zelt::run
