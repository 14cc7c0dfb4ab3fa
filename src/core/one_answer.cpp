/*
 * Settles a value once under a mutex and wakes the waiters; later sends change nothing.
 */
#include "core/one_answer.h"

namespace zelt::platform {

void OneAnswer::send(std::optional<std::string> value) {
  {
    std::lock_guard lock(mutex_);
    if (settled_) return;
    settled_ = true;
    value_ = std::move(value);
  }
  settled_cv_.notify_all();
}

std::optional<std::string> OneAnswer::wait_for(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(mutex_);
  // The predicate covers an answer sent before the wait began, and spurious wake-ups.
  if (!settled_cv_.wait_for(lock, limit, [this] { return settled_; })) return std::nullopt;
  return value_;
}

bool OneAnswer::settled() {
  std::lock_guard lock(mutex_);
  return settled_;
}

}  // namespace zelt::platform
