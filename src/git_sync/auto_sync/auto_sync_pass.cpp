#include "git_sync/auto_sync/auto_sync_pass.h"

#include "core/core.h"
#include "git_sync/sync_status.h"
#include "git_sync/syncable_spaces.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

AutoSyncPass& auto_sync_pass(Core& core) { return core.state<AutoSyncPass>(); }

void run_auto_sync_tick(Core& core) {
  if (!sync::get_context_org(core)) return;
  // A copy: the pass may run long, and the seam is set before the loop starts.
  const auto pass = auto_sync_pass(core).run;
  if (pass)
    pass(core);
  else
    publish_syncable_statuses(core);
}

void publish_syncable_statuses(Core& core) {
  const auto person = sync::get_context_org(core);
  if (!person) return;
  const auto data_dir = resolve_app_data_dir(core);
  for (const SpaceSyncDir& space : list_syncable_team_spaces(core, data_dir, *person))
    publish_sync_status(core, compute_sync_status(core, space.space_id));
}

}  // namespace zelt::git_sync
