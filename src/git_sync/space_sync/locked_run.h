#pragma once
// One git sync under the process-wide sync lock, with the team-space access
// check made while the lock is held.
#include <string_view>

#include "git_sync/run/git_sync_run.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Whether the signed-in person has a role in the space (the host's list, else
// their member row). False without a signed-in person and on any database
// problem. Takes the database guard itself.
bool is_own_space(Core& core, std::string_view space_id);

// Takes the sync lock without waiting (held: AppError Other "A sync is already
// running"); for a team space refuses with "This space is not one of yours."
// when is_own_space says so; otherwise runs the sync. The lock goes with the
// return.
SyncRunReport run_locked_git_sync(Core& core, bool is_team, std::string_view space_id,
                                  const GitSyncRequest& request);

}  // namespace zelt::git_sync
