#pragma once
// The one lock that lets a single piece of work on a space's repository or
// synced data (a git sync, a start-over, a sign-in renewal, a bundle export...)
// run at a time in the process. Taking it never waits: when it is held, the
// caller fails at once (callers that must wait retry).
#include <atomic>
#include <chrono>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::sync {

// The answer of every lock that finds the work already under way.
inline constexpr std::string_view kSyncRunningText = "A sync is already running";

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

// How long wait_for_sync_lock keeps trying, and how often (tests shorten it).
struct SyncLockWait {
  std::chrono::milliseconds limit{60'000};
  std::chrono::milliseconds step{500};
};

// Takes the lock, or throws AppError Other "A sync is already running".
SyncLockGuard try_begin_sync(Core& core);
// For work that must not be refused while a sync runs (a restore, a bundle
// export, leaving a space): tries to take the lock every step (0.5 s) until it
// is taken or the limit (60 s, or `limit`) has passed since the first try
// (the core's monotonic clock); then throws AppError Other "A sync is already running",
// which callers replace with their own sentence.
SyncLockGuard wait_for_sync_lock(Core& core);
SyncLockGuard wait_for_sync_lock(Core& core, std::chrono::milliseconds limit);
// The same, under the name the export code first used.
inline SyncLockGuard take_sync_lock(Core& core) { return try_begin_sync(core); }

}  // namespace zelt::sync
