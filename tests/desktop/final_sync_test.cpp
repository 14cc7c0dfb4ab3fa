/*
 * Tests when closing the main window is held back and what the background sync then does, with the
 * outside work replaced by lambdas in the seams of FinalSyncState. A request passes through the
 * context, the candidates, their configurations and their pending counts. If a space remains,
 * handle_close_request returns true, started is set, and the spaces are pushed in order on another
 * thread before the host is asked to close. Tests steer the lambdas by changing fixture fields
 * before the request. The syncing thread shares synced and active with the test, under sync_mutex.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>

#include "desktop/final_sync.h"
#include "support/recording_window_host.h"
#include "support/test_core.h"

namespace zelt::desktop {
namespace {

using namespace std::chrono_literals;


// Spaces with a configuration and a pending count each; the syncs are recorded.
class FinalSyncTest : public ::testing::Test {
 protected:
  // The defaults describe a space that needs a push, so a test changes just the one condition it
  // is about.
  struct Space {
    FinalSyncConfig config;
    std::int64_t pending = 1;
    bool has_config = true;
    bool count_fails = false;
  };

  void SetUp() override {
    t.setup();
    auto& seams = state().seams;
    // The lambda reads the field at each request, so a test can assign a new context between two
    // closes.
    seams.sync_context = [this](Core&) { return context; };
    seams.list_candidates = [this](Core&, const std::filesystem::path& data_dir, const std::string& id) {
      listed_for = id;
      listed_in = data_dir;
      std::vector<SyncCandidate> out;
      // The folder's last part is the space's name, which load_config uses to find the matching
      // entry again. Any name but "own" counts as a team space.
      for (const auto& name : order) out.push_back({name, t.data_dir / "sync" / name, name != "own"});
      return out;
    };
    seams.load_config = [this](const std::filesystem::path& folder) -> std::optional<FinalSyncConfig> {
      // at() throws for an unknown name, where operator[] would quietly add a space with changes
      // pending.
      const Space& s = spaces.at(folder.filename().string());
      if (!s.has_config) return std::nullopt;
      return s.config;
    };
    seams.count_pending_changes = [this](db::Connection&, const std::string& id, const std::filesystem::path&,
                                         const SyncInclude&) -> std::int64_t {
      // Plays a failing query. The space is then expected to be skipped, without the error
      // reaching the close request.
      if (spaces.at(id).count_fails) throw std::runtime_error("no such table");
      return spaces.at(id).pending;
    };
    seams.run_space_sync = [this](Core&, const SelectedSpace& s, std::string_view mode) {
      std::unique_lock lock(sync_mutex);
      ++active;
      // Counts down on a normal return and on a throw alike. It is declared after the lock and so
      // destroyed before it, which means active changes while the mutex is still held.
      struct Leave {
        FinalSyncTest* f;
        ~Leave() {
          --f->active;
          f->sync_cv.notify_all();
        }
      } leave{this};
      // Recorded before the failure and the wait below, so refused and hanging syncs show up in
      // the list too.
      synced.push_back(s.space.space_id + ":" + std::string(mode));
      if (s.space.space_id == failing) throw std::runtime_error("push refused");
      // Returns at once unless hang is set. While it waits the mutex is free, so synced_spaces and
      // TearDown can still take it.
      sync_cv.wait(lock, [&] { return !hang; });
    };
    state().limit = 5s;
  }

  void TearDown() override {
    // The detached syncing thread must be done with the fixture before it goes.
    std::unique_lock lock(sync_mutex);
    // Must come before the wait for active: a sync held by hang would never leave, and TearDown
    // would block for good.
    hang = false;
    sync_cv.notify_all();
    sync_cv.wait(lock, [&] { return active == 0; });
  }

  FinalSyncState& state() { return t->state<FinalSyncState>(); }
  // Returns a copy made under the lock, because the syncing thread may still be adding to the
  // list.
  std::vector<std::string> synced_spaces() {
    std::lock_guard lock(sync_mutex);
    return synced;
  }

  zelt::testing::TestCore t;
  SyncContext context{std::string("person-1"), false};
  std::vector<std::string> order = {"team-a", "team-b", "own"};
  std::map<std::string, Space> spaces = {{"team-a", {}}, {"team-b", {}}, {"own", {}}};
  std::string listed_for;
  std::filesystem::path listed_in;
  std::string failing;
  std::mutex sync_mutex;
  std::condition_variable sync_cv;
  bool hang = false;
  int active = 0;
  std::vector<std::string> synced;
  testing::RecordingWindowHost host;
};

TEST(FinalSyncDefaultsTest, NothingPendingClosesAtOnce) {
  zelt::testing::TestCore t;
  t.setup();
  testing::RecordingWindowHost host;
  // False means the close is not held and the window may go by itself, which is why the host has
  // not been asked to close anything.
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
  EXPECT_FALSE(t->state<FinalSyncState>().started.load());
  EXPECT_TRUE(host.closes().empty());
}

TEST_F(FinalSyncTest, NoContextOrARunningSyncClosesAtOnce) {
  // First there is no context, then a context with a sync already running. Either one is enough to
  // let the close pass.
  context = SyncContext{std::nullopt, false};
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
  context = SyncContext{std::string("person-1"), true};
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
  EXPECT_FALSE(state().started.load());
  EXPECT_TRUE(synced_spaces().empty());
}

TEST_F(FinalSyncTest, SpacesThatNeedNoFinalSyncAreSkipped) {
  // Each space is ruled out by a different field and still has a change pending, so a single rule
  // that failed to apply would hold the close.
  spaces["team-a"].config.auto_sync = false;
  spaces["team-b"].config.token_rejected_at = "2026-01-01T00:00:00Z";
  spaces["own"].config.reset_by = "another laptop";
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
  // Starts from fresh defaults, so the conditions of the first round cannot hide those of the
  // second: no configuration, a failing count, nothing pending.
  spaces = {{"team-a", {}}, {"team-b", {}}, {"own", {}}};
  spaces["team-a"].has_config = false;
  spaces["team-b"].count_fails = true;
  spaces["own"].pending = 0;
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
  EXPECT_FALSE(state().started.load());
  EXPECT_TRUE(synced_spaces().empty());
}

TEST_F(FinalSyncTest, WithoutADatabaseNothingIsCounted) {
  zelt::testing::TestCore bare;  // no set-up: the slot is empty
  // The copied seams still offer spaces with pending changes, so the missing database is the one
  // thing left that can let the close pass.
  bare->state<FinalSyncState>().seams = state().seams;
  EXPECT_FALSE(handle_close_request(*bare, host, "main"));
  EXPECT_FALSE(bare->state<FinalSyncState>().started.load());
}

TEST_F(FinalSyncTest, PendingSpacesArePushedInOrderThenTheWindowCloses) {
  // team-b has nothing to push and is left out, while the other two keep their order.
  spaces["team-b"].pending = 0;
  EXPECT_TRUE(handle_close_request(*t, host, "main"));
  EXPECT_TRUE(state().started.load());
  EXPECT_EQ(listed_for, "person-1");
  EXPECT_EQ(listed_in, t.data_dir);
  ASSERT_TRUE(host.wait_close(5s));
  EXPECT_EQ(synced_spaces(), (std::vector<std::string>{"team-a:push", "own:push"}));
  EXPECT_EQ(host.closes(), std::vector<std::string>{"main"});
  // The close it asks for (and any later one) passes.
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
}

TEST_F(FinalSyncTest, AFailingSyncDoesNotStopTheOthers) {
  // The push of team-a throws after it was recorded, so it is listed first and the remaining
  // spaces follow.
  failing = "team-a";
  EXPECT_TRUE(handle_close_request(*t, host, "main"));
  ASSERT_TRUE(host.wait_close(5s));
  EXPECT_EQ(synced_spaces(), (std::vector<std::string>{"team-a:push", "team-b:push", "own:push"}));
}

TEST_F(FinalSyncTest, AHangingSyncClosesTheWindowAfterTheLimit) {
  hang = true;
  // With a single space, no further sync can start once TearDown lets this one go.
  order = {"team-a"};
  state().limit = 300ms;
  // Taken before the request, so the measured time includes the whole limit, and a window closed
  // too early would fall below 300ms.
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(handle_close_request(*t, host, "main"));
  ASSERT_TRUE(host.wait_close(5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(synced_spaces(), std::vector<std::string>{"team-a:push"});  // still hanging
  // The user clicks again meanwhile: it passes.
  EXPECT_FALSE(handle_close_request(*t, host, "main"));
}

TEST_F(FinalSyncTest, OnlyTheCloseOfMainStartsTheFinalSync) {
  // These labels have to come first. Once a final sync has started, later closes pass whatever
  // their label, and a false would prove nothing.
  for (const char* other : {"own-model", "python-run-1", "render-check-x"}) {
    EXPECT_FALSE(handle_close_request(*t, host, other)) << other;
    EXPECT_FALSE(state().started.load()) << other;
  }
  EXPECT_TRUE(synced_spaces().empty());
  EXPECT_TRUE(handle_close_request(*t, host, "main"));
  ASSERT_TRUE(host.wait_close(5s));
  EXPECT_EQ(synced_spaces().size(), 3u);
}

TEST(WindowCleanupTest, DestroyingMainTakesTheHiddenWindows) {
  // The labels include near misses. "render-check-" goes although nothing follows the prefix,
  // while "python-run-" and "python-run-1x" stay because that prefix needs digits and nothing else
  // after it.
  testing::RecordingWindowHost host({"main", "render-check-a", "render-check-", "render-check", "python-run-7", "python-run-",
                 "python-run-1x", "python-run-12", "own-model"});
  handle_window_destroyed(host, "own-model");
  EXPECT_TRUE(host.destroyed().empty());
  handle_window_destroyed(host, "main");
  EXPECT_EQ(host.destroyed(),
            (std::vector<std::string>{"render-check-a", "render-check-", "python-run-7", "python-run-12"}));
  // "main" is still listed: the handler removes the hidden windows and leaves the one it was told
  // about alone.
  EXPECT_EQ(host.labels(),
            (std::vector<std::string>{"main", "render-check", "python-run-", "python-run-1x", "own-model"}));
}

}  // namespace
}  // namespace zelt::desktop
