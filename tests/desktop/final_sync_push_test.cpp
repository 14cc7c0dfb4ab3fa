// Closing the window pushes a synced space's unsynced changes for real.
#include <gtest/gtest.h>

#include "desktop/final_sync.h"
#include "git_sync/space_sync/space_sync_fixture.h"
#include "support/recording_window_host.h"

namespace zelt::desktop {
namespace {

using namespace std::chrono_literals;


TEST(FinalSyncPushTest, AHeldCloseOfMainPushesThePendingChangeThenCloses) {
  testing::GithubSyncOrigin origin;
  testing::SyncingComputer laptop{origin.config(), origin.remote()};
  laptop.store_token(testing::kLiveToken);
  laptop.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
             "('n-before-close', 'org-1', 'fact', 'Written just before closing', '')");
  // Long enough for a loaded machine: the window closes as soon as the push is done.
  laptop.tc->state<FinalSyncState>().limit = 5min;

  testing::RecordingWindowHost host;
  ASSERT_TRUE(handle_close_request(*laptop.tc, host, "main"));
  ASSERT_TRUE(host.wait_close(6min));

  EXPECT_TRUE(origin.last_subject().starts_with("Zelt sync from ")) << origin.last_subject();
  const std::string node = testing::run_git(origin.bare, {"ls-tree", "-r", "--name-only", "main"});
  EXPECT_NE(node.find("n-before-close"), std::string::npos) << node;
  const auto rows = laptop.sync_log();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Json::parse(rows[0])["mode"], "push");
  EXPECT_EQ(Json::parse(rows[0])["ok"], true);
  EXPECT_FALSE(handle_close_request(*laptop.tc, host, "main"));  // the next close goes through
}

}  // namespace
}  // namespace zelt::desktop
