/*
 * Checks the functions that space_sync_seams supplies to the final sync against a test database
 * and saved git configurations, then runs a window close through them. The fixture creates three
 * team spaces that differ in membership and connection, so that a single one qualifies. The first
 * test asks each seam in turn for context, candidates, configuration and pending count; the second
 * follows the same data through select_close_sync_spaces and handle_close_request.
 */
#include <gtest/gtest.h>

#include "desktop/final_sync.h"
#include "git_sync/git_config.h"
#include "support/recording_window_host.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::desktop {
namespace {

using namespace std::chrono_literals;

// The ids differ in their first character alone. In the fixture kTeam has an active membership and
// a configuration, kOtherTeam has a removed membership, and kNotConnected has no configuration.
constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
constexpr const char* kOtherTeam = "1f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
constexpr const char* kNotConnected = "2f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";


// Tests pass false to turn automatic sync off while the rest of the configuration stays the same.
git_sync::GitConfig a_config(bool auto_sync = true) {
  git_sync::GitConfig c;
  c.remote = "https://github.com/team/notes.git";
  c.auto_sync = auto_sync;
  c.include = SyncInclude{true, false, false};
  return c;
}

struct SpaceSyncSeamsTest : ::testing::Test {
  testing::TestCore t;
  void SetUp() override {
    t.setup();
    db::with_database(t->database(), [](db::Connection& c) {
      // ?1 appears three times, so one bound value fills id, name and slug.
      for (const char* id : {kTeam, kOtherTeam, kNotConnected})
        c.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, ?1, ?1, 'team')",
              {db::Value(std::string(id))});
      c.run("INSERT INTO space_members (space_id, user_id, role, status) VALUES (?1, 'org-1', 'member', 'active'), "
            "(?2, 'org-1', 'member', 'removed'), (?3, 'org-1', 'owner', 'active')",
            {db::Value(std::string(kTeam)), db::Value(std::string(kOtherTeam)), db::Value(std::string(kNotConnected))});
      // One node goes into each of two spaces, so a pending count of 1 for kTeam also shows that
      // the other space's node is not counted.
      c.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n1', ?1, 'fact', 'A', ''), "
            "('n2', ?2, 'fact', 'B', '')",
            {db::Value(std::string(kTeam)), db::Value(std::string(kOtherTeam))});
    });
    // kNotConnected gets no configuration on purpose: its membership is active, so this is what
    // keeps it off the candidate list.
    git_sync::save_git_config(t.data_dir / "sync/spaces" / kTeam, a_config());
    git_sync::save_git_config(t.data_dir / "sync/spaces" / kOtherTeam, a_config());
  }
};

TEST_F(SpaceSyncSeamsTest, AnswersFromTheSyncSubsystems) {
  FinalSyncSeams seams = space_sync_seams();
  EXPECT_EQ(seams.sync_context(*t).context_id, std::nullopt);
  sync::set_context_org(*t, "org-1");
  // The object returned here lives until the end of the statement, so its hold on the states is
  // over before sync_context reads them.
  sync::lock_sync_states(*t)->running_space = kTeam;
  SyncContext context = seams.sync_context(*t);
  EXPECT_EQ(context.context_id, "org-1");
  EXPECT_TRUE(context.sync_running);

  // Connected team spaces with an active membership, then the person's own space.
  auto candidates = seams.list_candidates(*t, t.data_dir, "org-1");
  // kOtherTeam drops out by its membership and kNotConnected by its missing configuration. The
  // person's own space is listed although it has none either.
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].space_id, kTeam);
  EXPECT_EQ(candidates[0].sync_folder, t.data_dir / "sync/spaces" / kTeam);
  EXPECT_TRUE(candidates[0].team);
  EXPECT_EQ(candidates[1].space_id, "org-1");
  EXPECT_EQ(candidates[1].sync_folder, t.data_dir / "sync");
  EXPECT_FALSE(candidates[1].team);

  auto config = seams.load_config(t.data_dir / "sync/spaces" / kTeam);
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->auto_sync);
  EXPECT_FALSE(config->include.chats);
  // The own space's folder holds no configuration, and load_config reports that as an empty
  // optional and not as an error.
  EXPECT_FALSE(seams.load_config(t.data_dir / "sync"));
  auto pending = db::with_database(t->database(), [&](db::Connection& c) {
    return seams.count_pending_changes(c, kTeam, t.data_dir, config->include);
  });
  EXPECT_EQ(pending, 1);
}

TEST_F(SpaceSyncSeamsTest, TheCloseIsHeldForATeamSpaceWithChanges) {
  testing::RecordingWindowHost host;
  EXPECT_FALSE(handle_close_request(*t, host, "main"));  // nobody signed in
  sync::set_context_org(*t, "org-1");
  // Two candidates go in and one comes out, because the own space has no configuration to load.
  auto selected = select_close_sync_spaces(*t, t->state<FinalSyncState>().seams.list_candidates(*t, t.data_dir, "org-1"),
                                           t.data_dir);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].space.space_id, kTeam);

  // Saving again replaces the stored configuration. Each close request reads it afresh, so the
  // answer changes without a restart.
  git_sync::save_git_config(t.data_dir / "sync/spaces" / kTeam, a_config(false));
  EXPECT_FALSE(handle_close_request(*t, host, "main"));  // automatic sync off: nothing to hold for
  git_sync::save_git_config(t.data_dir / "sync/spaces" / kTeam, a_config(true));
  EXPECT_TRUE(handle_close_request(*t, host, "main"));
  // Waiting for the close keeps the fixture alive while the held request is worked off in the
  // background.
  ASSERT_TRUE(host.wait_close(5s));
}

}  // namespace
}  // namespace zelt::desktop
