#include "git_sync/auto_sync/auto_sync_pass.h"

#include "core/core.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

AutoSyncPass& auto_sync_pass(Core& core) { return core.state<AutoSyncPass>(); }

void run_auto_sync_pass(Core& core) {
  if (!sync::get_context_org(core)) return;
  // A copy: the pass may run long, and the seam is set before the loop starts.
  const auto pass = auto_sync_pass(core).run;
  if (pass) pass(core);
}

}  // namespace zelt::git_sync
