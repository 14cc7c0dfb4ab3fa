/*
 * Checks both outcomes of taking a left space's data off this computer. When another account is
 * still active in the space, remove_left_space_data returns true and moves only the leaver's chats
 * to the personal space. Otherwise it returns false, and the space's rows, workspace and sync
 * folder go too.
 */
#include "team/left_space_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/left_space_fixture.h"

namespace zelt::team {
namespace {

using testing_left::kOwnId;
using testing_left::kTeamA;
using testing_left::LeftSpaceData;

TEST(LeftSpaceDataTest, WhileAnotherAccountIsActiveOnlyTheLeaversChatsMove) {
  LeftSpaceData f;
  f.other_account_active();
  // Counted before the call, so the test does not depend on how many nodes the fixture seeds.
  const auto nodes = f.count("SELECT count(*) FROM kb_nodes");
  EXPECT_TRUE(remove_left_space_data(*f.t, f.data, kTeamA, kOwnId));
  EXPECT_EQ(f.rows("SELECT space_id FROM chat_sessions WHERE id = 'own-chat'"), std::vector<std::string>{kOwnId});
  EXPECT_EQ(f.rows("SELECT org_id FROM chat_sessions WHERE id = 'sa-1'"), std::vector<std::string>{kTeamA});
  EXPECT_EQ(f.count("SELECT count(*) FROM kb_nodes"), nodes);
  EXPECT_TRUE(fs::exists(f.workspace() / "notes/a.md"));
  EXPECT_TRUE(fs::exists(f.data / "documents/a.pdf"));
  EXPECT_TRUE(fs::exists(f.sync_dir() / git_sync::kGitConfigFile));
  EXPECT_TRUE(f.has_secret(f.typed_key()));
}

TEST(LeftSpaceDataTest, OtherwiseTheSpaceGoesAlsoWithoutItsGitJson) {
  LeftSpaceData f;
  // The removal must not depend on the connection's file, or a disconnected space would keep its
  // data.
  fs::remove(f.sync_dir() / git_sync::kGitConfigFile);
  EXPECT_FALSE(remove_left_space_data(*f.t, f.data, kTeamA, kOwnId));
  EXPECT_EQ(f.count(std::string("SELECT count(*) FROM kb_nodes WHERE org_id = '") + kTeamA + "'"), 0);
  EXPECT_EQ(f.rows("SELECT space_id FROM chat_sessions WHERE id = 'own-chat'"), std::vector<std::string>{kOwnId});
  EXPECT_FALSE(fs::exists(f.workspace()));
  EXPECT_FALSE(fs::exists(f.sync_dir()));
  EXPECT_FALSE(f.has_sync_state());
  EXPECT_TRUE(f.outside_intact());
}

}  // namespace
}  // namespace zelt::team
