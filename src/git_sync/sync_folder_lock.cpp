#include "git_sync/sync_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/error.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {

SyncFolderLock lock_sync_folder(const std::filesystem::path& sync_dir) {
  std::error_code ec;
  std::filesystem::create_directories(sync_dir, ec);
  if (ec) throw AppError::io(ec.message());
  // Not inherited by the programs this process starts, and never a link
  // followed out of the folder.
  const auto path = sync_dir / kSyncLockFile;
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!fd.valid()) throw AppError::io_errno(errno);
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw AppError::other(std::string(sync::kSyncRunningText));
    if (errno != EINTR) throw AppError::io_errno(errno);
  }
  return SyncFolderLock(std::move(fd));
}

}  // namespace zelt::git_sync
