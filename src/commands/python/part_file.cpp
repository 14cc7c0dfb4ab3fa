/*
 * Turns each failed system call of a write sequence (open, write, sync_and_close, then the rename)
 * into an exception; the destructor closes a descriptor that an exception left open.
 */
#include "commands/python/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/error.h"

namespace zelt::python {

void throw_os_error(int err) { throw AppError::other(AppError::io_errno(err).message()); }

PartFile::~PartFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PartFile::open(const std::filesystem::path& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw_os_error(errno);
}

void PartFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_os_error(errno);
    }
    // A write may take fewer bytes than offered; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PartFile::sync_and_close() {
  const int fd = fd_;
  // Cleared first, so the destructor cannot close the same number again when a call below throws.
  fd_ = -1;
  if (::fsync(fd) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    throw_os_error(err);
  }
  if (::close(fd) != 0) throw_os_error(errno);
}

void rename_into_place(const std::filesystem::path& part, const std::filesystem::path& target) {
  if (std::rename(part.c_str(), target.c_str()) != 0) throw_os_error(errno);
}

}  // namespace zelt::python
