/*
 * Setting the flag before locking, and checking it after registering, means a raise that races
 * with a registration still wakes the waiter.
 */
#include "core/cancel_signal.h"

namespace zelt {

void CancelSignal::raise() {
  raised_.store(true);
  std::lock_guard lock(mutex_);
  // Runs under the lock, so a wake-up must not register or clear one itself.
  if (wake_) wake_();
}

void CancelSignal::set_wake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  if (wake_ && raised_.load()) wake_();
}

void CancelSignal::clear_wake() {
  std::lock_guard lock(mutex_);
  wake_ = nullptr;
}

}  // namespace zelt
