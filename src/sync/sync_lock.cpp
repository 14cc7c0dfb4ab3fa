/*
 * Claims the process-wide sync flag in one atomic step, so two callers can never both find it
 * free.
 */
#include "sync/sync_lock.h"

#include "core/core.h"
#include "core/error.h"

namespace zelt::sync {

SyncLockGuard try_begin_sync(Core& core) {
  auto& lock = core.state<SyncLock>();
  bool expected = false;
  if (!lock.held.compare_exchange_strong(expected, true, std::memory_order_acquire))
    throw AppError::other("A sync is already running");
  return SyncLockGuard(lock);
}

}  // namespace zelt::sync
