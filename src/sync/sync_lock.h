#pragma once
// The one lock that lets a single sync or export run at a time in the process.
// Taking it never waits: when it is held, the caller fails at once.
#include <atomic>

namespace zelt {
class Core;
}

namespace zelt::sync {

struct SyncLock {
  std::atomic<bool> held{false};
};

// Holds the lock until it goes away; may be released on another thread.
class SyncLockGuard {
 public:
  explicit SyncLockGuard(SyncLock& lock) : lock_(&lock) {}
  SyncLockGuard(SyncLockGuard&& o) noexcept : lock_(o.lock_) { o.lock_ = nullptr; }
  SyncLockGuard& operator=(SyncLockGuard&&) = delete;
  SyncLockGuard(const SyncLockGuard&) = delete;
  ~SyncLockGuard() {
    if (lock_) lock_->held.store(false, std::memory_order_release);
  }

 private:
  SyncLock* lock_;
};

// Takes the lock, or throws AppError Other "A sync is already running".
SyncLockGuard take_sync_lock(Core& core);

}  // namespace zelt::sync
