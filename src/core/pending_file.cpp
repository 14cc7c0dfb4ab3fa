#include "core/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "core/error.h"

namespace zelt {

namespace fs = std::filesystem;

namespace {

std::string pending_prefix(const fs::path& destination) { return "." + destination.filename().native() + ".pending-"; }

fs::path folder_of(const fs::path& destination) {
  return destination.has_parent_path() ? destination.parent_path() : fs::path(".");
}

// A hidden file of a writer that is gone: nobody holds its lock. Its lock is
// taken before it goes, so a writer that has just made its file keeps it.
void remove_abandoned(const fs::path& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const fs::path file = folder / name;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(file.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// Whether the open file is still the one under `path`: a cleaner that took
// its lock in the instant between creating and locking removed it.
bool still_named(int fd, const fs::path& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

void flush_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is done either way; this only hastens it to disk
  ::close(fd);
}

}  // namespace

PendingFile::PendingFile(const fs::path& destination, unsigned mode) : destination_(destination) {
  static std::atomic<std::uint64_t> counter{0};
  // A folder cannot be replaced by the rename: refused before any byte is written.
  if (struct stat st {}; ::stat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw AppError::io_errno(EISDIR);
  const fs::path folder = folder_of(destination);
  const std::string prefix = pending_prefix(destination);
  remove_abandoned(folder, prefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = folder / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      throw AppError::io_errno(errno);
    }
    if (::flock(fd_, LOCK_EX) == 0 && still_named(fd_, path_)) return;
    ::close(fd_);
    fd_ = -1;
  }
  throw AppError::io_errno(EEXIST);
}

PendingFile::~PendingFile() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

void PendingFile::commit() {
  if (fd_ < 0) throw AppError::io_errno(EBADF);
  if (::fsync(fd_) != 0) throw AppError::io_errno(errno);
  // Renamed while still locked, so no cleaner can take it on the way.
  if (::rename(path_.c_str(), destination_.c_str()) != 0) throw AppError::io_errno(errno);
  ::close(fd_);
  fd_ = -1;
  flush_folder(folder_of(destination_));
}

}  // namespace zelt
