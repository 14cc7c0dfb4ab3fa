#pragma once
// Syncing one space unattended (the automatic sync, "sync now", the final
// sync at window close): refusals before anything starts, the "syncing"
// status, one git sync under the sync lock, the sign-in handling when git
// refuses the stored token, the sync log row, the next attempt, and the
// space's status at the end. Blocking: runs on worker threads.
#include <string_view>

#include "git_sync/git_config.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The run's report, or the AppError that ended or refused it. The refusals
// before the "syncing" status (machine identity, a rejected sign-in, a
// started-over repository, no token, another space syncing, someone else's
// team space) change nothing; every later failure is logged (unless another
// sync held the lock), scheduled and published.
SyncRunReport run_space_sync(Core& core, const SpaceSyncDir& space, const GitConfig& config, SyncMode mode);

// Ends the claim of the space on the sync states, when it still holds it.
void clear_running_space(Core& core, std::string_view space_id);

}  // namespace zelt::git_sync
