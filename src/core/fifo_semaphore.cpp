#include "core/fifo_semaphore.h"

namespace zelt {

void FifoSemaphore::acquire() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  turn_.wait(lock, [&] { return ticket == serving_ && free_ > 0; });
  --free_;
  ++serving_;
  // The next in line may find a slot free as well.
  turn_.notify_all();
}

void FifoSemaphore::release() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
  }
  turn_.notify_all();
}

std::size_t FifoSemaphore::waiting() {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(next_ticket_ - serving_);
}

}  // namespace zelt
