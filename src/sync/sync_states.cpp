/*
 * Reaches the sync state kept in Core, locking it for each access.
 */
#include "sync/sync_states.h"

#include "core/core.h"

namespace zelt::sync {

LockedSyncStates lock_sync_states(Core& core) { return LockedSyncStates(core.state<SyncStates>()); }

// The temporary handle keeps the lock until the returned copy is made.
std::optional<std::string> get_context_org(Core& core) { return lock_sync_states(core)->context_id; }

void set_context_org(Core& core, std::optional<std::string> context_id) {
  lock_sync_states(core)->context_id = std::move(context_id);
}

}  // namespace zelt::sync
