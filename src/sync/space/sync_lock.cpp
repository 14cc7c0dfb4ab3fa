#include "sync/space/sync_lock.h"

#include <thread>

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

SyncLockGuard wait_for_sync_lock(Core& core) { return wait_for_sync_lock(core, core.state<SyncLockWait>().limit); }

SyncLockGuard wait_for_sync_lock(Core& core, std::chrono::milliseconds limit) {
  const auto step = core.state<SyncLockWait>().step;
  const auto first_try = std::chrono::steady_clock::now();
  while (true) {
    try {
      return try_begin_sync(core);
    } catch (const AppError&) {
      if (std::chrono::steady_clock::now() - first_try >= limit) throw;
    }
    std::this_thread::sleep_for(step);
  }
}

}  // namespace zelt::sync
