// The main thread's queue: jobs posted from several threads at once, and from
// jobs while the queue runs, all run on the main thread, each thread's in the
// order it posted them, and the loop sleeps again once the queue is empty.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "shell/main_queue.h"

namespace zelt::testing {
namespace {

using shell::on_main;

// Turns the default main loop until `done`; false when a generous guard ended
// it first (a loop never woken for a job, which would otherwise hang).
template <class Done>
bool turn_until(Done&& done) {
  bool gave_up = false;
  guint guard = g_timeout_add_seconds(
      30, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &gave_up);
  while (!done() && !gave_up) g_main_context_iteration(nullptr, TRUE);
  if (!gave_up) g_source_remove(guard);
  return !gave_up;
}

TEST(MainQueueTest, JobsFromManyThreadsAllRunOnTheMainThreadInTheOrderEachPostedThem) {
  constexpr int kThreads = 6, kJobs = 2000;
  const auto main_thread = std::this_thread::get_id();
  std::vector<std::vector<int>> seen(kThreads);
  int ran = 0, elsewhere = 0;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kJobs; ++i) {
        on_main([&, t, i] {
          if (std::this_thread::get_id() != main_thread) ++elsewhere;
          seen[t].push_back(i);
          ++ran;
        });
        // Some posts find the queue empty, some find it waiting or running.
        if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  EXPECT_TRUE(turn_until([&] { return ran == kThreads * kJobs; }));
  for (auto& poster : posters) poster.join();
  ASSERT_EQ(ran, kThreads * kJobs);
  EXPECT_EQ(elsewhere, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kJobs));
    for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
  // Nothing is left for the loop: it would sleep now.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

TEST(MainQueueTest, AJobPostedByAJobRunsAfterItAndAfterTheJobsPostedBeforeIt) {
  std::vector<std::string> order;
  on_main([&] {
    order.push_back("first");
    on_main([&] { order.push_back("posted by first"); });
  });
  on_main([&] { order.push_back("second"); });
  EXPECT_TRUE(turn_until([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by first"}));
  // And a job posted from another thread while the loop sleeps on an empty queue wakes it.
  std::atomic<bool> late = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    on_main([&] { late = true; });
  });
  EXPECT_TRUE(turn_until([&] { return late.load(); }));
  poster.join();
}

}  // namespace
}  // namespace zelt::testing
