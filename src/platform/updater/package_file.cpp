/*
 * Holds downloaded bytes in a file that is reached only through its descriptor. The constructor
 * opens it, append writes at the end, and read_at fetches any range. The byte count doubles as the
 * write position, and all reads and writes here name their own offset, so a reader that moves the
 * descriptor's offset doesn't disturb them.
 */
#include "platform/updater/package_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"

namespace zelt::platform {

namespace {

[[noreturn]] void file_failure(std::string_view what, int err) {
  throw AppError::other(fmt::format("Could not download the update: {} ({}).", what, std::strerror(err)));
}

}  // namespace

PackageFile::PackageFile(const std::filesystem::path& folder) {
  // A file that never has a name leaves the folder as it was; a file system
  // without such files gets one whose name goes at once.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // Only these errors lead to the named file below; another one, such as a missing permission, is
  // final.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    file_failure(fmt::format("no file can be made in {}", path_text(folder)), errno);
  const std::filesystem::path name = folder / (".download-" + new_uuid());
  // O_EXCL refuses a name that already exists, so no other file is opened or emptied.
  fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) file_failure(fmt::format("no file can be made in {}", path_text(folder)), errno);
  ::unlink(name.c_str());
}

PackageFile::~PackageFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PackageFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
    if (n < 0) {
      if (errno == EINTR) continue;
      file_failure("writing the package to disk failed", errno);
    }
    // A write may take only part: of 10 bytes with 6 written, the next round writes the last 4 at
    // the advanced position.
    size_ += static_cast<std::uint64_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::size_t PackageFile::read_at(std::uint64_t offset, char* into, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      file_failure("reading the downloaded package failed", errno);
    }
    // Zero is the end of the file, so the count returned may be below `size`.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace zelt::platform
