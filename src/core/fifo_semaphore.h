#pragma once
// A counting semaphore whose waiters get their slot in the order in which
// they asked (a ticket each, served in turn); with one slot it is a fair lock
// that may be held across waits. std::counting_semaphore and std::mutex
// promise no order.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zelt {

class FifoSemaphore {
 public:
  explicit FifoSemaphore(std::size_t slots) : free_(slots) {}
  FifoSemaphore(const FifoSemaphore&) = delete;
  FifoSemaphore& operator=(const FifoSemaphore&) = delete;

  // Waits behind every earlier caller for a free slot.
  void acquire();
  void release();
  // How many callers wait in line now.
  std::size_t waiting();

  // Holds one slot until it is released or dropped.
  class Slot {
   public:
    Slot() = default;
    explicit Slot(FifoSemaphore& owner) : owner_(&owner) { owner.acquire(); }
    Slot(Slot&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Slot& operator=(Slot&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = other.owner_;
        other.owner_ = nullptr;
      }
      return *this;
    }
    ~Slot() { release(); }
    void release() {
      if (owner_) owner_->release();
      owner_ = nullptr;
    }
    bool held() const { return owner_ != nullptr; }

   private:
    FifoSemaphore* owner_ = nullptr;
  };

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::size_t free_;
  std::uint64_t next_ticket_ = 0;  // the next caller's place in line
  std::uint64_t serving_ = 0;      // the first place still waiting
};

}  // namespace zelt
