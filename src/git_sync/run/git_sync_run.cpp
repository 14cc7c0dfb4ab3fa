#include "git_sync/run/git_sync_run.h"

#include "core/error.h"
#include "git_sync/run/team_sync_hooks.h"

namespace zelt::git_sync {

SyncRunReport run_git_sync(Core&, const GitSyncRequest&) {
  throw AppError::other("The git sync run is not built yet");
}

}  // namespace zelt::git_sync
