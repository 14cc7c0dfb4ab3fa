/*
 * Pairs a cancel with its stream whichever comes first: start() uses up an id that cancel() left
 * in the early list, and otherwise files the signal where cancel() finds it. One mutex guards both
 * containers, so a cancel racing a start is noticed on one side or the other.
 */
#include "ai/own_model/stream_registry.h"

#include <algorithm>

namespace zelt::ai {

bool StreamRegistry::start(const std::string& id, std::shared_ptr<CancelSignal> signal) {
  std::lock_guard lock(mutex_);
  auto early = std::find(cancelled_early_.begin(), cancelled_early_.end(), id);
  if (early != cancelled_early_.end()) {
    cancelled_early_.erase(early);
    return false;
  }
  running_[id] = std::move(signal);
  return true;
}

void StreamRegistry::forget(const std::string& id, const CancelSignal& signal) {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  if (it != running_.end() && it->second.get() == &signal) running_.erase(it);
}

void StreamRegistry::cancel(const std::string& id) {
  // A shared copy keeps the signal alive once the lock is released, even if forget() erases the
  // entry meanwhile.
  std::shared_ptr<CancelSignal> signal;
  {
    std::lock_guard lock(mutex_);
    auto it = running_.find(id);
    if (it != running_.end()) {
      signal = it->second;
    } else if (std::find(cancelled_early_.begin(), cancelled_early_.end(), id) == cancelled_early_.end()) {
      cancelled_early_.push_back(id);
      while (cancelled_early_.size() > kCancelledEarlyLimit) cancelled_early_.pop_front();
    }
  }
  // Raised outside the lock: the wake-up reaches into the stream's transfer.
  if (signal) signal->raise();
}

}  // namespace zelt::ai
