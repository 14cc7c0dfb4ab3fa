#pragma once
// The process-wide state of the calculations (`core.state<CalculationState>()`):
// the fair run lock that owns the calculations window, the open waits, the
// run whose job is in the page, the ready window's label and the counters.
// Every plain mutex here is held for one short copy or change only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "commands/python/runtime_waiters.h"
#include "commands/python/waiting_owners.h"
#include "core/fifo_semaphore.h"

namespace zelt::python {

// A text behind a mutex of its own.
class GuardedText {
 public:
  std::optional<std::string> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // The value, leaving none.
  std::optional<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> value_;
};

struct CalculationState {
  // Whoever holds it owns the calculations window: a run from before it gets
  // the window until after it destroyed it, or a warm-up while it prepares or
  // closes one. Held across waits; the main thread never takes it.
  FifoSemaphore run_lock{1};
  RuntimeWaiters waiters;
  // Token and owner of the run whose job is in the page; both empty between runs.
  GuardedText current_token;
  GuardedText current_owner;
  // Runs that ended after handing their job to the page; a warm-up acts only
  // while it still holds the value its run produced.
  std::atomic<std::uint64_t> idle_generation{0};
  // Numbers the windows: incremented before each use, so the first is 1.
  std::atomic<std::uint64_t> window_counter{0};
  // The ready window that no run uses.
  GuardedText window_label;
  // Owners with calls in line or running, and the owners Stop marked.
  WaitingOwners owners;
  // Held by a run from its look at its owner's mark until its token and owner
  // are in place, and by Stop for its whole decision: Stop then finds either
  // the mark's check still ahead or the run published, never the gap between.
  std::mutex publish;
  // Tests only: called inside that span, so a test can hold a run there.
  std::function<void()> before_publish;
};

// Completes the waiter of the key with the outcome (dropped when nobody waits).
void finish_runtime_waiter(CalculationState& state, const std::string& key, RunOutcome outcome);

}  // namespace zelt::python
