/*
 * Writes a run's log straight to a file descriptor, under one lock for header, chunks and footer.
 * The header and the chunks share write_run_log and so count towards the cap, while the footers go
 * through write_footer, which neither looks at the cap nor adds to the count. Write errors after
 * the opening do not reach the caller.
 */
#include "commands/run/run_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::run {

namespace {

// The whole of `bytes`, short writes continued; false on an error.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part: of 8192 bytes with 5000 taken, the next round writes the
    // other 3192.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string exit_status_text(std::optional<int> exit_code) {
  return exit_code ? fmt::format("Some({})", *exit_code) : std::string("None");
}

RunLog::RunLog(const std::filesystem::path& file)
    : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  if (!fd_.valid()) throw AppError::io_errno(errno);
}

void RunLog::write_header(std::string_view command, const std::filesystem::path& folder) {
  write_run_log(fmt::format("$ {}\n[cwd {}]\n\n", command, folder.native()));
}

void RunLog::write_run_log(std::string_view chunk) {
  std::lock_guard lock(mutex_);
  if (capped_) return;
  // The cap itself is still allowed: at 10,485,000 bytes a chunk of 760 fits, while one of 761
  // brings the marker and closes the log to later chunks, even small ones.
  if (bytes_written_ + chunk.size() > kRunLogCap) {
    (void)write_all(fd_.get(), kRunLogCapMarker);
    capped_ = true;
    return;
  }
  if (write_all(fd_.get(), chunk)) bytes_written_ += chunk.size();
}

void RunLog::write_timeout_footer(std::uint64_t timeout_secs) {
  write_footer(fmt::format("\n[killed after {} s timeout]\n", timeout_secs));
}

void RunLog::write_exit_footer(std::optional<int> exit_code, std::uint64_t duration_ms) {
  write_footer(fmt::format("\n[exit {} after {} ms]\n", exit_status_text(exit_code), duration_ms));
}

void RunLog::write_footer(std::string_view text) {
  std::lock_guard lock(mutex_);
  // Past the cap; written straight with write(2), so nothing stays in a buffer.
  (void)write_all(fd_.get(), text);
}

std::uint64_t RunLog::bytes_written() const {
  std::lock_guard lock(mutex_);
  return bytes_written_;
}

bool RunLog::capped() const {
  std::lock_guard lock(mutex_);
  return capped_;
}

}  // namespace zelt::run
