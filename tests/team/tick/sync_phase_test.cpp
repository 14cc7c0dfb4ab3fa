// When the team tick syncs a space: the first time 20 s after the sync states
// began, then 300 s after the last run, at once when asked, early for local
// changes that have rested, never when automatic sync is off or refused; the
// personal space comes last.
#include "team/tick/sync_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/time.h"
#include "team/tick/tick_fixture.h"

namespace zelt::team {
namespace {

using namespace testing_tick;
using std::chrono::seconds;

// Team A connected with automatic sync on; nothing is fetched, the step records.
struct DueSpace : TickComputer {
  // Writes only git.json, without the repository and stored token that connect would add, because
  // the recording step uses neither.
  DueSpace() {
    add_team(kTeamA);
    member_row(kTeamA, kOwnId, "member", "active");
    git_sync::save_git_config(team_dir(kTeamA), config_for("https://127.0.0.1:9/team/a.git"));
  }
  bool synced(const std::string& id) const { return std::find(syncs.ids.begin(), syncs.ids.end(), id) != syncs.ids.end(); }
  // Notes a run at the clock's present time, from which the 300 s and 60 s waits are counted.
  void last_run_now() { git_sync::record_run_outcome(*t, kTeamA, std::nullopt, std::nullopt); }
  // A note of team A changed `age` before the wall time at the tick, which
  // comes `wait` after now.
  void changed_note(seconds wait, seconds age) {
    // The stamp is set relative to the coming tick: with wait 100 and age 120 it lies 20 s before
    // now, and is 120 s old once the clock has moved on by 100 s.
    changed_note_stamped(format_iso_millis(t->clock().now() + wait - age));
  }
  // Takes the stamp as raw text so that a test can also store one that is not a time.
  void changed_note_stamped(const std::string& stamp) {
    sql(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES ('n-1', '") +
        kTeamA + "', 'fact', 'Pump', '', '" + stamp + "');");
  }
};

// Cases come in pairs around each limit, and every limit is inclusive: 20 s for the first sync,
// 300 s after a run, 120 s of rest for a change and 60 s since the run for an early sync. An early
// sync needs both of the last two, so a change 200 s old still waits when the run was 59 s ago.
TEST(SyncPhaseTest, TheDueRules) {
  struct Case {
    std::string name;
    std::function<void(DueSpace&)> arrange;
    seconds wait;
    bool synced;
  };
  const auto none = [](DueSpace&) {};
  const std::vector<Case> cases = {
      {"the first sync at 20 s", none, seconds(20), true},
      {"not at 19 s", none, seconds(19), false},
      {"300 s after a run", [](DueSpace& f) { f.last_run_now(); }, seconds(300), true},
      {"not 299 s after it", [](DueSpace& f) { f.last_run_now(); }, seconds(299), false},
      {"a next attempt still ahead",
       [](DueSpace& f) {
         // The first sync would be long due at 300 s, but a next attempt at 400 s holds it back.
         sync::lock_sync_states(*f.t)->entry(kTeamA).next_attempt_at = f.t->clock().monotonic_now() + seconds(400);
       },
       seconds(300), false},
      {"changes 120 s old, the run 100 s ago",
       [](DueSpace& f) {
         f.last_run_now();
         f.changed_note(seconds(100), seconds(120));
       },
       seconds(100), true},
      {"changes 119 s old",
       [](DueSpace& f) {
         f.last_run_now();
         f.changed_note(seconds(100), seconds(119));
       },
       seconds(100), false},
      {"a newest stamp that does not read",
       [](DueSpace& f) {
         f.last_run_now();
         // A stamp that cannot be read counts as rested. Otherwise one bad value could hold back
         // the early sync for as long as it stays the newest.
         f.changed_note_stamped("last tuesday");
       },
       seconds(100), true},
      {"settled changes, the run 60 s ago",
       [](DueSpace& f) {
         f.last_run_now();
         f.changed_note(seconds(60), seconds(200));
       },
       seconds(60), true},
      {"settled changes, the run 59 s ago",
       [](DueSpace& f) {
         f.last_run_now();
         f.changed_note(seconds(59), seconds(200));
       },
       seconds(59), false},
      {"settled changes while a retry waits",
       [](DueSpace& f) {
         f.last_run_now();
         f.changed_note(seconds(100), seconds(200));
         // The retry lies one second after the tick, at 101 s against 100 s, so rested changes do
         // not override a retry that is still waiting.
         sync::lock_sync_states(*f.t)->entry(kTeamA).next_attempt_at = f.t->clock().monotonic_now() + seconds(101);
       },
       seconds(100), false},
  };
  for (const auto& c : cases) {
    DueSpace f;
    c.arrange(f);
    // Moves the clock only after arrange, so the run, the note and the next attempt are all
    // counted from the same start.
    f.t.clock->advance(c.wait);
    f.tick();
    EXPECT_EQ(f.synced(kTeamA), c.synced) << c.name;
  }
}

// A request overrides both the 300 s since the last run and a next attempt an hour away, and it is
// used up by the sync.
TEST(SyncPhaseTest, AskingToSyncSoonSyncsAtOnceAndClearsTheWait) {
  DueSpace f;
  f.last_run_now();
  {
    // The inner block releases the states before the tick, which needs them itself.
    auto states = sync::lock_sync_states(*f.t);
    states->entry(kTeamA).retry_now = true;
    states->entry(kTeamA).next_attempt_at = f.t->clock().monotonic_now() + seconds(3600);
  }
  f.tick();
  EXPECT_TRUE(f.synced(kTeamA));
  EXPECT_FALSE(f.entry(kTeamA).retry_now);
  EXPECT_FALSE(f.entry(kTeamA).next_attempt_at);
  f.syncs.ids.clear();
  f.t.clock->advance(seconds(30));
  // The recorded step has noted a run, so 30 s later neither the first-sync rule nor the 300 s
  // rule applies.
  f.tick();
  EXPECT_FALSE(f.synced(kTeamA)) << "asked once, synced once";
}

// Any one of the three settings is enough to stop the sync, even with every reason to sync
// present: a request, a long wait and rested changes. The status is still published, so the state
// shown does not go stale.
TEST(SyncPhaseTest, ASpaceWhoseAutomaticSyncIsOffOrRefusedIsNeverSyncedButPublishedEveryTurn) {
  const std::vector<std::function<void(git_sync::GitConfig&)>> refusals = {
      [](git_sync::GitConfig& c) { c.auto_sync = false; },
      [](git_sync::GitConfig& c) { c.token_rejected_at = "2026-02-01T00:00:00.000Z"; },
      [](git_sync::GitConfig& c) { c.reset_by = "Desk PC"; },
  };
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    DueSpace f;
    f.change_config(f.team_dir(kTeamA), refusals[i]);
    sync::lock_sync_states(*f.t)->entry(kTeamA).retry_now = true;
    // The note is 200 s old at the first tick and 600 s old at the second, so it has rested in
    // both turns.
    f.changed_note(seconds(400), seconds(200));
    for (int turn = 0; turn < 2; ++turn) {
      // Cleared before each turn, so a status found afterwards must come from that turn.
      sync::lock_sync_states(*f.t)->entry(kTeamA).last_status.reset();
      f.t.clock->advance(seconds(400));
      f.tick();
      EXPECT_TRUE(f.entry(kTeamA).last_status) << "case " << i << ", turn " << turn;
    }
    EXPECT_FALSE(f.synced(kTeamA)) << "case " << i;
    EXPECT_TRUE(f.entry(kTeamA).retry_now) << "case " << i << ": the request waits for the sync to be allowed";
  }
}

TEST(SyncPhaseTest, ThePersonalSpaceComesLastAndWithoutGitJsonIsOnlyPublished) {
  DueSpace alone;
  alone.t.clock->advance(seconds(20));
  alone.tick();
  EXPECT_EQ(alone.syncs.ids, std::vector<std::string>{kTeamA});
  const auto statuses = alone.t.events->events_named("sync-status");
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().payload["space_id"], kOwnId);
  // Without git.json the personal space is not given to the sync step, but its status still closes
  // the turn.
  EXPECT_EQ(statuses.back().payload["state"], "off");

  DueSpace both;
  git_sync::save_git_config(git_sync::personal_sync_dir(both.t.data_dir),
                            TickComputer::config_for("https://127.0.0.1:9/me.git"));
  both.t.clock->advance(seconds(20));
  both.tick();
  EXPECT_EQ(both.syncs.ids, (std::vector<std::string>{kTeamA, kOwnId}));
}

// The 400 s would make team A due, so the missing sync and the unchanged event count come from the
// missing person alone.
TEST(SyncPhaseTest, WithoutASignedInPersonNothingHappens) {
  DueSpace f;
  sync::set_context_org(*f.t, std::nullopt);
  const auto before = f.t.events->events().size();
  f.t.clock->advance(seconds(400));
  f.tick();
  EXPECT_TRUE(f.syncs.ids.empty());
  EXPECT_EQ(f.t.events->events().size(), before);
}

}  // namespace
}  // namespace zelt::team
