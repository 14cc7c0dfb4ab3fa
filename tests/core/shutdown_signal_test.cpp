// The core's shutdown signal: long waits end when it is raised, and the end of
// a core raises it before anything else goes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/shutdown_signal.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

using namespace std::chrono_literals;

TEST(ShutdownSignal, ALongWaitEndsWhenTheSignalIsRaised) {
  ShutdownSignal signal;
  std::atomic<bool> ended_early{false};
  std::thread waiter([&] { ended_early = signal.wait_for(24h); });
  signal.raise();
  waiter.join();
  EXPECT_TRUE(ended_early);
  EXPECT_TRUE(signal.raised());
  // Once raised, a new wait does not wait at all.
  EXPECT_TRUE(signal.wait_for(24h));
}

TEST(ShutdownSignal, AWaitAlsoEndsWhenItsOwnConditionIsWoken) {
  ShutdownSignal signal;
  std::atomic<int> generation{0};
  std::atomic<bool> ended_early{false};
  std::thread waiter([&] { ended_early = signal.wait_for(24h, [&] { return generation.load() != 0; }); });
  generation = 1;
  signal.wake();
  waiter.join();
  EXPECT_TRUE(ended_early);
  EXPECT_FALSE(signal.raised());
  // Without either, the wait lasts its time and says so.
  EXPECT_FALSE(signal.wait_for(1ms, [] { return false; }));
}

TEST(ShutdownSignal, SubscribersAreCalledOnceUnlessDropped) {
  ShutdownSignal signal;
  int kept = 0;
  int dropped = 0;
  auto keep = signal.subscribe([&] { ++kept; });
  auto drop = signal.subscribe([&] { ++dropped; });
  drop.reset();
  signal.raise();
  signal.raise();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
  int late = 0;
  auto after = signal.subscribe([&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(ShutdownSignal, TheEndOfACoreRaisesItFirst) {
  auto core = std::make_unique<TestCore>();
  std::atomic<bool> wait_ended{false};
  ShutdownSignal& signal = core->core->shutdown();
  // A body waiting "for ever" on the task pool: the core's end would join it.
  core->core->tasks().spawn([&] { wait_ended = signal.wait_for(24h); });
  bool heard = false;
  auto subscription = signal.subscribe([&] { heard = true; });
  subscription = ShutdownSignal::Subscription();
  auto kept = signal.subscribe([&] { heard = true; });
  core->core.reset();
  EXPECT_TRUE(heard);
  EXPECT_TRUE(wait_ended);
  kept = ShutdownSignal::Subscription();
}

}  // namespace
}  // namespace zelt::testing
