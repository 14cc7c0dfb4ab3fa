/*
 * Runs one git sync with the sync lock held from before the space check until the result is
 * returned or an error leaves.
 */
#include "git_sync/stages/sync_stage.h"

#include "core/core.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {

SyncRunReport run_sync_stage(Core& core, const GitSyncRequest& request) {
  const sync::SyncLockGuard lock = sync::try_begin_sync(core);
  sync::ensure_own_space(core, request.space_id);
  return run_git_sync(core, request);
}

}  // namespace zelt::git_sync
