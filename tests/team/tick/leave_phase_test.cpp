// The team tick settles a pending leave by the repository's member file: a
// leave that arrived takes the space off this computer ("space-left"), one that
// did not is undone ("space-back"), a marker that no longer matches is dropped,
// and a repository that fails is left alone for 600 s.
#include "team/tick/leave_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/http_server.h"
#include "sync/space/sync_lock.h"
#include "team/tick/tick_fixture.h"
#include "team/tick/tick_retries.h"

namespace zelt::team {
namespace {

using namespace testing_tick;
using std::chrono::seconds;

// The starting point of most tests here: the member row says removed, the marker waits, and the
// repository has one commit but no member file yet. A test adds the remote answer with put_member
// before it ticks.
struct PendingLeaveOfTeamA : TickComputer {
  PendingLeaveOfTeamA() {
    remote = origins.make("team-a");
    pending_leave(kTeamA);
    connect(team_dir(kTeamA), remote);
  }
  // Tells whether a failed attempt has put the space on hold. The lock is released on return, so a
  // following tick can take the same mutex.
  bool waits_for_retry(const std::string& id) {
    auto& retries = t->state<TeamTickRetries>();
    std::lock_guard lock(retries.mutex);
    return retries.retry_at.contains(id);
  }

  TeamOrigins origins;
  std::string remote;
};

// Each case runs one tick at the fixture's start time and expects exactly one event. Only
// "removed" in the repository confirms the leave; active, no member file and no git.json all undo
// it. The role owner reaches the local row, whereas reader ends up as member.
TEST(LeavePhaseTest, ALeaveIsSettledByThePersonsMemberFileInTheRepository) {
  struct Case {
    std::string name;
    std::function<void(PendingLeaveOfTeamA&)> arrange;
    std::string event;  // empty: none
    bool shared_computer;
    std::string row_after;
    bool data_kept;
  };
  const std::vector<Case> cases = {
      {"removed", [](PendingLeaveOfTeamA& f) { f.origins.put_member("team-a", kOwnId, "member", "removed"); },
       "space-left", false, "member|removed", false},
      {"removed, while another account here is active",
       [](PendingLeaveOfTeamA& f) {
         f.origins.put_member("team-a", kOwnId, "member", "removed");
         f.sql("INSERT OR IGNORE INTO users (id, org_id, name, email) VALUES ('user-2', 'org-1', 'Other', 'o@x');");
         // A second active member on this computer keeps the repository folder in place although
         // org-1 has left, and the event reports it as shared_computer.
         f.member_row(kTeamA, "user-2", "member", "active");
       },
       "space-left", true, "member|removed", true},
      {"active as owner", [](PendingLeaveOfTeamA& f) { f.origins.put_member("team-a", kOwnId, "owner", "active"); },
       "space-back", false, "owner|active", true},
      {"active as reader", [](PendingLeaveOfTeamA& f) { f.origins.put_member("team-a", kOwnId, "reader", "active"); },
       "space-back", false, "member|active", true},
      {"no member file", [](PendingLeaveOfTeamA&) {}, "space-back", false, "member|active", true},
      {"no git.json",
       [](PendingLeaveOfTeamA& f) {
         // The file says owner and removed, yet the expected row is member and active: without
         // git.json the repository's answer plays no part.
         f.origins.put_member("team-a", kOwnId, "owner", "removed");
         fs::remove(f.team_dir(kTeamA) / git_sync::kGitConfigFile);
       },
       "space-back", false, "member|active", true},
  };
  for (const auto& c : cases) {
    PendingLeaveOfTeamA f;
    c.arrange(f);
    f.tick();
    const auto events = f.membership_events();
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].name, c.event) << c.name;
    EXPECT_EQ(events[0].payload, (Json{{"space_id", kTeamA}, {"person", kOwnId}, {"at", kLeftAt},
                                       {"shared_computer", c.shared_computer}}))
        << c.name;
    EXPECT_EQ(f.member(kTeamA), c.row_after) << c.name;
    EXPECT_FALSE(f.has_marker(kTeamA)) << c.name;
    EXPECT_FALSE(f.waits_for_retry(kTeamA)) << c.name;
    // The row of user-2 is expected only in the case whose name contains "another", so renaming
    // the cases can break this check.
    EXPECT_EQ(f.member(kTeamA, "user-2").empty(), c.name.find("another") == std::string::npos) << c.name;
    // The data stays exactly when the leave was undone or another account uses the space.
    EXPECT_EQ(fs::exists(f.team_dir(kTeamA) / git_sync::kRepoFolder), c.data_kept) << c.name;
  }
}

// The first marker is one millisecond earlier than kLeftAt, the time in the member row, which is
// enough to make it a different leave. The other two hold no readable time at all. In each case
// the marker goes, the row stays removed and no retry is set.
TEST(LeavePhaseTest, AMarkerThatNoLongerMatchesTheRowIsDroppedWithoutAnEvent) {
  const std::vector<std::pair<std::string, std::string>> markers = {
      {"another time", "2026-01-04T23:59:59.999Z\norg-1\n"},
      {"no line", "\n  \n"},
      {"not UTF-8", "\xff\xfe\n"},
  };
  for (const auto& [name, bytes] : markers) {
    PendingLeaveOfTeamA f;
    // The repository would answer with an active owner, so a wrongly settled leave would show up
    // as a changed row and an event.
    f.origins.put_member("team-a", kOwnId, "owner", "active");
    // Replaces the marker written by pending_leave. The temporary stream closes at the end of the
    // statement, so the bytes are on disk before the tick.
    std::ofstream(f.marker(kTeamA), std::ios::binary | std::ios::trunc) << bytes;
    const auto before = f.origins.server.requests().size();
    f.tick();
    EXPECT_TRUE(f.membership_events().empty()) << name;
    EXPECT_FALSE(f.has_marker(kTeamA)) << name;
    EXPECT_EQ(f.member(kTeamA), "member|removed") << name;
    EXPECT_FALSE(f.waits_for_retry(kTeamA)) << name;
    EXPECT_EQ(f.origins.server.requests().size(), before) << name << ": nothing to ask the repository";
  }
}

// The wait is counted from the failed attempt and ends at exactly 600 s: 19 turns of 30 s reach
// 570 s without a request, and the twentieth settles the leave.
TEST(LeavePhaseTest, AFailingRepositoryIsAskedAgainOnlyAfterSixHundredSeconds) {
  PendingLeaveOfTeamA f;
  f.origins.put_member("team-a", kOwnId, "member", "removed");
  f.origins.server.answer_status(500);
  const auto log_lines = f.t.log->lines().size();
  f.tick();
  const auto asked = f.origins.server.requests().size();
  EXPECT_GT(asked, 0u);
  EXPECT_TRUE(f.waits_for_retry(kTeamA));
  // The server answers properly from here on, so the silence in the loop comes from the wait and
  // not from further failures.
  f.origins.server.serve_normally();
  for (int turn = 1; turn < 20; ++turn) {  // 570 s of turns
    f.t.clock->advance(seconds(30));
    f.tick();
  }
  // An unchanged request count shows that the repository was not even contacted, which the missing
  // event alone would not prove.
  EXPECT_EQ(f.origins.server.requests().size(), asked);
  EXPECT_TRUE(f.membership_events().empty());
  EXPECT_TRUE(f.has_marker(kTeamA));
  EXPECT_EQ(f.member(kTeamA), "member|removed");
  EXPECT_EQ(f.t.log->lines().size(), log_lines) << "a failure to settle is not logged";

  f.t.clock->advance(seconds(30));  // 600 s
  f.tick();
  ASSERT_EQ(f.membership_events().size(), 1u);
  EXPECT_EQ(f.membership_events()[0].name, "space-left");
  // Settling also clears the retry time, so no old wait is left behind for this space.
  EXPECT_FALSE(f.waits_for_retry(kTeamA));
}

// The leave phase needs the sync lock and gives up for this turn when it is taken. That must
// neither count as a failure nor stop the sync phase after it.
TEST(LeavePhaseTest, WhileASyncRunsNoMarkerIsTouchedAndTheSyncPhaseStillRuns) {
  PendingLeaveOfTeamA f;
  f.origins.put_member("team-a", kOwnId, "member", "removed");
  git_sync::save_git_config(git_sync::personal_sync_dir(f.t.data_dir),
                            TickComputer::config_for("https://127.0.0.1:9/me.git"));
  // Makes the personal space due for its first sync, which gives the sync phase something visible
  // to do.
  f.t.clock->advance(seconds(20));
  {
    // Holds the sync lock until the end of the block, so the tick runs while another sync appears
    // to be active. The recording step does not take this lock itself.
    const auto running = sync::try_begin_sync(*f.t);
    f.tick();
  }
  EXPECT_TRUE(f.has_marker(kTeamA));
  EXPECT_TRUE(f.membership_events().empty());
  EXPECT_EQ(f.member(kTeamA), "member|removed");
  EXPECT_FALSE(f.waits_for_retry(kTeamA)) << "a busy lock is no failure";
  EXPECT_EQ(f.syncs.ids, std::vector<std::string>{kOwnId});

  // The clock has not moved since the blocked turn. The leave is settled at once because no retry
  // time was set.
  f.tick();
  EXPECT_EQ(f.membership_events().size(), 1u);
}

// The server would accept a connection, so the empty request list shows that the tick refused the
// address itself. config_for writes the transport "https" here too, so that field alone does not
// get a remote asked. The leave is treated like a failed attempt: marker and row stay and a retry
// time is set.
TEST(LeavePhaseTest, APlainHttpRemoteIsNeverAskedAndTheLeaveWaits) {
  testing::TestHttpServer plain;
  TickComputer f;
  const std::string remote = plain.url("team/a.git");
  ASSERT_TRUE(remote.starts_with("http://"));
  f.pending_leave(kTeamA);
  f.connect(f.team_dir(kTeamA), remote);
  f.tick();
  EXPECT_TRUE(plain.requests().empty());
  EXPECT_TRUE(f.membership_events().empty());
  EXPECT_TRUE(f.has_marker(kTeamA));
  EXPECT_EQ(f.member(kTeamA), "member|removed");
  auto& retries = f.t->state<TeamTickRetries>();
  std::lock_guard lock(retries.mutex);
  EXPECT_TRUE(retries.retry_at.contains(kTeamA)) << "RetryLater";
}

// Events must go out only after the sync lock is released, so that a listener can start a sync
// from within its handler. Each settled space sends its leave event first and then its changed
// status, before the next space has its turn.
TEST(LeavePhaseTest, TwoSettledLeavesAreToldInIdOrderEachWithItsStatusAfterTheLockIsFree) {
  PendingLeaveOfTeamA f;
  const std::string remote_b = f.origins.make("team-b");
  f.pending_leave(kTeamB, "owner");
  f.connect(f.team_dir(kTeamB), remote_b);
  f.origins.put_member("team-a", kOwnId, "member", "active");
  f.origins.put_member("team-b", kOwnId, "owner", "removed");
  std::vector<bool> lock_free;
  f.t.events->on_emit = [&](const testing::RecordingEvents::Event&) {
    try {
      // Throws an AppError while the lock is held. A lock that is obtained is released at the end
      // of the try block, so the probe does not block the next event's probe.
      const auto lock = sync::try_begin_sync(*f.t);
      lock_free.push_back(true);
    } catch (const AppError&) {
      lock_free.push_back(false);
    }
  };
  f.t.clock->advance(seconds(10));  // not yet the first sync
  f.tick();
  // The handler refers to lock_free, which is destroyed before f, so it must not stay installed.
  f.t.events->on_emit = nullptr;

  std::vector<std::string> told;
  for (const auto& e : f.t.events->events()) {
    if (e.name == "sync-status")
      told.push_back("sync-status " + e.payload["space_id"].get<std::string>() +
                     (e.payload["changed"].get<bool>() ? " changed" : ""));
    else
      told.push_back(e.name + " " + e.payload["space_id"].get<std::string>());
  }
  ASSERT_GE(told.size(), 4u);
  // Only the first four are compared, because the sync phase may publish further statuses after
  // them.
  EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 4),
            (std::vector<std::string>{std::string("space-back ") + kTeamA,
                                      std::string("sync-status ") + kTeamA + " changed",
                                      std::string("space-left ") + kTeamB,
                                      std::string("sync-status ") + kTeamB + " changed"}));
  EXPECT_EQ(std::count(lock_free.begin(), lock_free.end(), false), 0);
}

}  // namespace
}  // namespace zelt::team
