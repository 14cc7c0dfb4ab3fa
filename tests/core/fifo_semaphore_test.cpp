// The fair semaphore: slots go to waiters in the order in which they asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "core/fifo_semaphore.h"

namespace zelt::testing {
namespace {

// Starts `count` threads one after the other, each queued before the next
// starts, while the one slot is held; answers the order in which they got it.
std::vector<int> order_of_turns(int count) {
  FifoSemaphore semaphore(1);
  std::vector<FifoSemaphore::Slot> held;
  held.emplace_back(semaphore);
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      FifoSemaphore::Slot slot(semaphore);
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
    while (semaphore.waiting() < static_cast<std::size_t>(i + 1)) std::this_thread::yield();
  }
  held.clear();
  for (auto& t : threads) t.join();
  return order;
}

TEST(FifoSemaphore, WaitersGetTheirTurnInTheOrderTheyAsked) {
  EXPECT_EQ(order_of_turns(6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(FifoSemaphore, NoMoreThanItsSlotsAreHeldAtOnce) {
  FifoSemaphore semaphore(4);
  std::mutex mutex;
  int inside = 0;
  int most = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&] {
      FifoSemaphore::Slot slot(semaphore);
      {
        std::lock_guard lock(mutex);
        most = std::max(most, ++inside);
      }
      std::this_thread::yield();
      std::lock_guard lock(mutex);
      --inside;
    });
  for (auto& t : threads) t.join();
  EXPECT_LE(most, 4);
  EXPECT_EQ(semaphore.waiting(), 0u);
}

}  // namespace
}  // namespace zelt::testing
