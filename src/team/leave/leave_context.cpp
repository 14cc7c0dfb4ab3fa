/*
 * Waits for the sync lock and turns an AppError from that wait into one sentence for the user.
 */
#include "team/leave/leave_context.h"

#include "core/error.h"

namespace zelt::team {

sync::SyncLockGuard wait_for_leave_lock(Core& core) {
  try {
    return sync::wait_for_sync_lock(core);
  } catch (const AppError&) {
    throw AppError::other("A sync is running. Leave again in a moment.");
  }
}

}  // namespace zelt::team
