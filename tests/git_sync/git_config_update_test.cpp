#include "git_sync/git_config_update.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "git_sync/sync_dirs.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

GitConfig counting_config() {
  GitConfig c;
  c.remote = "https://gitlab.example.com/team/a.git";
  c.transport = "https";
  c.branch = "main";
  c.username = "oauth2";
  c.author_name = "0";
  c.author_email = "0";
  c.connected_at = "2026-03-01T00:00:00.000Z";
  c.host_kind = "gitlab";
  return c;
}

// Two writers change different members of one git.json many times over; with
// the read-change-save under one lock, neither loses a change of the other.
TEST(GitConfigUpdateTest, TwoWritersLoseNothing) {
  testing::TestCore t;
  const auto dir = personal_sync_dir(t.data_dir);
  save_git_config(dir, counting_config());
  constexpr int kRounds = 150;
  auto count_up = [&](std::string GitConfig::*member) {
    for (int i = 0; i < kRounds; ++i)
      update_git_config(*t.core, dir, [&](GitConfig& c) {
        c.*member = std::to_string(std::stoi(c.*member) + 1);
        return true;
      });
  };
  std::thread a(count_up, &GitConfig::author_name);
  std::thread b(count_up, &GitConfig::author_email);
  a.join();
  b.join();
  auto config = load_git_config(dir);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->author_name, std::to_string(kRounds));
  EXPECT_EQ(config->author_email, std::to_string(kRounds));
}

TEST(GitConfigUpdateTest, SavesOnlyWhatChanged) {
  testing::TestCore t;
  const auto dir = personal_sync_dir(t.data_dir);
  int calls = 0;
  EXPECT_EQ(update_git_config(*t.core, dir, [&](GitConfig&) {
    ++calls;
    return true;
  }), std::nullopt);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "git.json"));

  save_git_config(dir, counting_config());
  // A text written by hand keeps its bytes when nothing is changed.
  const std::string by_hand = read_file_or_throw(dir / "git.json") + "\n\n";
  write_file_atomic(dir / "git.json", by_hand);
  auto same = update_git_config(*t.core, dir, [](GitConfig& c) {
    c.branch = "other";
    return false;
  });
  EXPECT_EQ(read_file_or_throw(dir / "git.json"), by_hand);
  ASSERT_TRUE(same);

  update_git_config(*t.core, dir, [](GitConfig& c) {
    c.token_rejected_at = "2026-03-01T10:00:00.000Z";
    return true;
  });
  EXPECT_EQ(load_git_config(dir)->token_rejected_at, "2026-03-01T10:00:00.000Z");
}

TEST(SyncDirsListTest, ThePersonalFolderComesFirstWhetherOrNotItExists) {
  testing::TempDir data;
  auto only = list_sync_dirs(data.path());
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].space_id, "");
  EXPECT_EQ(only[0].dir, data.path() / "sync");
  EXPECT_FALSE(only[0].is_team);
  EXPECT_FALSE(std::filesystem::exists(only[0].dir));

  const std::string b = "1a2b3c4d-1c2d-4e3f-8a9b-0c1d2e3f4a5b", a = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
  for (const auto& id : {b, a, std::string("not-a-uuid")}) save_git_config(team_sync_root(data.path()) / id, {});
  create_dirs(team_sync_root(data.path()) / "2b3c4d5e-1c2d-4e3f-8a9b-0c1d2e3f4a5b");  // no git.json
  auto dirs = list_sync_dirs(data.path());
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0].dir, data.path() / "sync");
  EXPECT_EQ(dirs[1].space_id, a);
  EXPECT_EQ(dirs[1].dir, team_sync_root(data.path()) / a);
  EXPECT_TRUE(dirs[1].is_team);
  EXPECT_EQ(dirs[2].space_id, b);
}

}  // namespace
}  // namespace zelt::git_sync
