// The team tick as the automatic sync loop runs it, with the real sync: on the
// next pass a pending leave that arrived is finished and one that did not is
// undone, and a connected team space is synced 20 s after start and again 300 s
// after its last run.
#include "team/tick/auto_sync_tick.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "git_sync/auto_sync/auto_sync_loop.h"
#include "git_sync/auto_sync/auto_sync_pass.h"
#include "team/tick/tick_fixture.h"

namespace zelt::team {
namespace {

using namespace testing_tick;
using std::chrono::seconds;

inline constexpr const char* kTeamC = "2a6f0c1e-0d4b-4c5a-9e1f-000000000003";

// Counts the passes of the loop, each the real tick with the real sync.
struct CountedPasses {
  std::mutex mutex;
  std::condition_variable done;
  int count = 0;

  void install(Core& core) {
    git_sync::auto_sync_pass(core).run = [this](Core& c) {
      run_auto_sync_tick(c, sync_space_unattended);
      std::lock_guard lock(mutex);
      ++count;
      done.notify_all();
    };
  }
  // Waits (in real time, bounded) until `n` passes have ended.
  bool wait_for(int n) {
    std::unique_lock lock(mutex);
    return done.wait_for(lock, std::chrono::seconds(60), [&] { return count >= n; });
  }
};

struct LoopingComputer : TickComputer {
  int sync_runs(const std::string& space) {
    int n = 0;
    db::with_database(t->database(), [&](db::Connection& c) {
      n = static_cast<int>(c.query_int("SELECT count(*) FROM sync_log WHERE kind = 'sync' AND space_id = ?1",
                                       {db::Value(space)})
                               .value_or(0));
    });
    return n;
  }
  std::string event_of(const std::string& space) {
    for (const auto& e : membership_events())
      if (e.payload["space_id"] == space) return e.name;
    return "";
  }
};

TEST(AutoSyncTickTest, TheLoopSettlesLeavesAndSyncsADueTeamSpaceWithTheRealSync) {
  CountedPasses passes;  // outlives the core and its loop
  TeamOrigins origins;
  LoopingComputer f;
  f.pending_leave(kTeamA);
  f.connect(f.team_dir(kTeamA), origins.make("team-a"));
  origins.put_member("team-a", kOwnId, "member", "removed");
  f.pending_leave(kTeamB);
  f.connect(f.team_dir(kTeamB), origins.make("team-b"));
  origins.put_member("team-b", kOwnId, "member", "active");
  f.add_team(kTeamC);
  f.member_row(kTeamC, kOwnId, "member", "active");
  f.connect(f.team_dir(kTeamC), origins.make_empty("team-c"));

  passes.install(*f.t);
  git_sync::start_auto_sync_loop(*f.t);
  ASSERT_TRUE(f.t.clock->wait_until_waiting(1));
  f.t.clock->advance(git_sync::kAutoSyncInterval);  // 30 s: the first pass
  ASSERT_TRUE(passes.wait_for(1));

  EXPECT_EQ(f.event_of(kTeamA), "space-left");
  EXPECT_EQ(f.event_of(kTeamB), "space-back");
  EXPECT_FALSE(f.has_marker(kTeamA));
  EXPECT_FALSE(f.has_marker(kTeamB));
  EXPECT_EQ(f.member(kTeamB), "member|active");
  ASSERT_EQ(f.sync_runs(kTeamC), 1);
  EXPECT_FALSE(f.entry(kTeamC).last_error) << *f.entry(kTeamC).last_error;
  EXPECT_NE(testing::run_git(origins.tmp / "served" / "team-c.git", {"log", "-1", "--format=%s", "main"}), "");

  for (int pass = 2; pass <= 10; ++pass) {  // up to 300 s: 270 s after the run
    ASSERT_TRUE(f.t.clock->wait_until_waiting(1));
    f.t.clock->advance(git_sync::kAutoSyncInterval);
    ASSERT_TRUE(passes.wait_for(pass));
  }
  EXPECT_EQ(f.sync_runs(kTeamC), 1);
  ASSERT_TRUE(f.t.clock->wait_until_waiting(1));
  f.t.clock->advance(git_sync::kAutoSyncInterval);  // 330 s: 300 s after the run
  ASSERT_TRUE(passes.wait_for(11));
  EXPECT_EQ(f.sync_runs(kTeamC), 2);
}

}  // namespace
}  // namespace zelt::team
