#pragma once
// The lock across processes on one space's sync folder. The sync lock of the
// process keeps its own threads apart; a second Zelt or zeltctl on the same
// data directory has its own, so the work on a folder's repository also holds
// an advisory lock on the folder's sync.lock, which the system lets go when
// the holder ends, however it ends.
#include <filesystem>
#include <utility>

#include "core/process/unique_fd.h"

namespace zelt::git_sync {

// Held until it goes away.
class SyncFolderLock {
 public:
  explicit SyncFolderLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;
};

// Makes the folder when missing and locks its sync.lock without waiting.
// Held elsewhere (another process, or another hold in this one): AppError
// Other "A sync is already running". The folder or the file that cannot be
// made or opened: the I/O error.
SyncFolderLock lock_sync_folder(const std::filesystem::path& sync_dir);

}  // namespace zelt::git_sync
