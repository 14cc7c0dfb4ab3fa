/*
 * Takes the process's sync lock by flipping one atomic flag, either in a single try or by
 * repeating that try on the core's clock.
 */
#include "sync/space/sync_lock.h"

#include "core/clock_wait.h"
#include "core/core.h"
#include "core/error.h"

namespace zelt::sync {

SyncLockGuard try_begin_sync(Core& core) {
  auto& lock = core.state<SyncLock>();
  bool expected = false;
  // Only the caller that changes false to true gets a guard; acquire pairs with the release store
  // in the guard's destructor.
  if (!lock.held.compare_exchange_strong(expected, true, std::memory_order_acquire))
    throw AppError::other(std::string(kSyncRunningText));
  return SyncLockGuard(lock);
}

SyncLockGuard wait_for_sync_lock(Core& core) { return wait_for_sync_lock(core, core.state<SyncLockWait>().limit); }

SyncLockGuard wait_for_sync_lock(Core& core, std::chrono::milliseconds limit) {
  const auto step = core.state<SyncLockWait>().step;
  const auto first_try = core.clock().monotonic_now();
  while (true) {
    try {
      return try_begin_sync(core);
    } catch (const AppError&) {
      // Checked after a failed try, so even a limit of zero makes one attempt.
      if (core.clock().monotonic_now() - first_try >= limit) throw;
    }
    // The end of the core ends the wait: the caller gets the busy error.
    if (wait_on_core_clock(core, step)) throw AppError::other(std::string(kSyncRunningText));
  }
}

}  // namespace zelt::sync
