#pragma once
// One pass of the automatic sync, a seam of the core: the loop runs whatever
// pass the core holds. Until the team tick takes the seam over, the pass only
// brings the status of each space this computer syncs for the signed-in
// person up to date, and syncs nothing.
#include <functional>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct AutoSyncPass {
  // Empty: publish_syncable_statuses.
  std::function<void(Core&)> run;
};

// The core's pass; set it while the core is made, before the loop starts.
AutoSyncPass& auto_sync_pass(Core& core);

// Runs the core's pass once, on the calling thread. Nothing happens while no
// one is signed in. Its errors are thrown to the caller.
void run_auto_sync_tick(Core& core);

// Computes and publishes the status of every space of
// list_syncable_team_spaces for the signed-in person.
void publish_syncable_statuses(Core& core);

}  // namespace zelt::git_sync
