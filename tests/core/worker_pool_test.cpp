// The worker pools: every job runs once however the pool's workers look for
// work or sleep, a pool's own worker runs a job it waits for in place, and the
// pool finishes what is queued before it goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/worker_pool.h"

namespace zelt {
namespace {

TEST(WorkerPoolTest, EveryJobFromManyThreadsRunsOnce) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(8);
    std::vector<std::thread> senders;
    for (int s = 0; s < 8; ++s)
      senders.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) pool.spawn([&] { ++ran; });
      });
    for (auto& sender : senders) sender.join();
  }
  EXPECT_EQ(ran.load(), 16000);
}

TEST(WorkerPoolTest, JobsSentAfterTheWorkersFellAsleepStillRun) {
  WorkerPool pool(4);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pool.run([i] { return i * 2; }), i * 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the workers' looking
  }
}

TEST(WorkerPoolTest, AJobWaitedForOnAWorkerOfThePoolRunsInPlace) {
  WorkerPool pool(1);  // a second worker could not be had: a hand-over would wait forever
  const auto [outer, inner] = pool.run([&] {
    return std::pair{std::this_thread::get_id(), pool.run([] { return std::this_thread::get_id(); })};
  });
  EXPECT_EQ(outer, inner);
  EXPECT_NE(outer, std::this_thread::get_id());
  EXPECT_FALSE(pool.runs_here());
}

TEST(WorkerPoolTest, AFailureTravelsBackToTheWaiterBothWays) {
  WorkerPool pool(2);
  EXPECT_THROW(pool.run([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
  EXPECT_THROW(pool.run([&] { return pool.run([]() -> int { throw std::runtime_error("no"); }); }),
               std::runtime_error);
}

TEST(WorkerPoolTest, QueuedWorkIsFinishedBeforeThePoolGoes) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(2);
    for (int i = 0; i < 100; ++i)
      pool.spawn([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ++ran;
      });
  }
  EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace zelt
