// Closing the window pushes a synced space's unsynced changes for real.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "desktop/final_sync.h"
#include "git_sync/space_sync/space_sync_fixture.h"

namespace zelt::desktop {
namespace {

using namespace std::chrono_literals;

class RecordingHost : public WindowHost {
 public:
  void request_close(const std::string& label) override {
    std::lock_guard lock(mutex_);
    closes_.push_back(label);
    cv_.notify_all();
  }
  void destroy(const std::string&) override {}
  std::vector<std::string> labels() const override { return {"main"}; }
  bool wait_close(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return !closes_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> closes_;
};

TEST(FinalSyncPushTest, AHeldCloseOfMainPushesThePendingChangeThenCloses) {
  testing::GithubSyncOrigin origin;
  testing::SyncingComputer laptop{origin.config(), origin.remote()};
  laptop.store_token(testing::kLiveToken);
  laptop.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
             "('n-before-close', 'org-1', 'fact', 'Written just before closing', '')");
  // Long enough for a loaded machine: the window closes as soon as the push is done.
  laptop.tc->state<FinalSyncState>().limit = 5min;

  RecordingHost host;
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
