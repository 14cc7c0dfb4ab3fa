#pragma once
// The team tick: the one pass of the automatic sync loop. Each turn first
// settles the pending leaves of team spaces from the repository's member
// files, then syncs each space that is due and publishes the status of the
// others.
#include "team/tick/sync_phase.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// One turn. Without a data directory or a signed-in person nothing happens.
// Never throws.
void run_auto_sync_tick(Core& core, const SpaceSyncStep& sync_space);

// run_space_sync in mode "sync", its outcome reported by the run itself.
void sync_space_unattended(Core& core, const git_sync::SpaceSyncDir& space, const git_sync::GitConfig& config);

// Makes the tick, with sync_space_unattended, the core's automatic sync pass.
void install_auto_sync_tick(Core& core);

}  // namespace zelt::team
