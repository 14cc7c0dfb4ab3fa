#pragma once
// A sync the user asked for, in one of the four modes: refusals that change
// nothing, one attempt under the sync lock (tried, never waited for), the
// sign-in handling when git refuses the stored token, and one sync log row
// for every attempt that got as far as the lock. Blocking: runs on the
// blocking pool. It sends no status and leaves the sync states alone.
#include <filesystem>

#include "git_sync/git_config.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The run's report, or the AppError that refused or ended it. A run refused
// because the repository was started over elsewhere is remembered in git.json
// (`reset_by`), so the next one is refused before the lock.
SyncRunReport run_requested_sync(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                 const GitConfig& config, SyncMode mode);

}  // namespace zelt::git_sync
