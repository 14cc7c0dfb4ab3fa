#include "sync/sync_lock.h"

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

SyncLockGuard wait_for_sync_lock(Core& core) {
  const auto wait = core.state<SyncLockWait>();
  const auto give_up = std::chrono::steady_clock::now() + wait.limit;
  for (;;) {
    try {
      return try_begin_sync(core);
    } catch (const AppError&) {
      if (std::chrono::steady_clock::now() >= give_up) throw;
    }
    std::this_thread::sleep_for(wait.step);
  }
}

}  // namespace zelt::sync
