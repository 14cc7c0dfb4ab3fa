/*
 * Checks the git sync status that zeltctl reports for a personal space and a team space, and the
 * switch for automatic sync. The two git configs are written to disk before the process runs; rows
 * are then added line by line between status requests, so the count of pending changes can be seen
 * to move. Afterwards the test loads the configs itself to see what the switch saved.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "git_sync/git_config.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;

constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

// Leaves auto_sync at its default, which the checks below find to be on.
git_sync::GitConfig a_config() {
  git_sync::GitConfig c;
  c.remote = "https://github.com/me/notes.git";
  c.transport = "https";
  c.branch = "main";
  c.username = "me";
  c.author_name = "Zelt on desk";
  c.author_email = "me@example.com";
  c.connected_at = "2026-01-01T00:00:00.000Z";
  c.host_kind = "github";
  return c;
}

TEST(ZeltctlGitSyncTest, StatusContextPendingAndTheAutomaticSwitch) {
  testing::TempDir dir;
  const auto data = dir / "data";
  // The personal space keeps its config directly in `sync`, a team in `sync/spaces` under its id.
  git_sync::save_git_config(data / "sync", a_config());
  git_sync::save_git_config(data / "sync/spaces" / kTeam, a_config());
  const Json team = {{"org_id", kTeam}};
  const Json personal = {{"org_id", "org-1"}};
  const auto sql = [](const std::string& text, Json params) {
    return "db_execute " + args(Json::array({text, std::move(params), "run"}));
  };
  const auto node = [&](const std::string& id, const std::string& space) {
    // The id is bound once and used for the title as well.
    return sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, ?2, 'fact', ?1, '')",
               Json::array({id, space}));
  };

  // The order of the lines is part of the test: the team and its membership are in place before
  // the sign-in, and each status is asked right before or after the rows it should count.
  auto answers = run_lines(
      data, {
                "git_sync_status_now " + args(personal),  // 0: nobody signed in yet
                "git_sync_set_context " + args({{"org_id", nullptr}}),  // 1: off
                sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Team', 'team', 'team')",
                    Json::array({kTeam})),
                sql("INSERT INTO space_members (space_id, user_id, role, status) VALUES (?1, 'org-1', 'member', "
                    "'active')",
                    Json::array({kTeam})),
                "git_sync_set_context " + args(personal),  // 4: the personal space's status
                "git_sync_status_now " + args(team),        // 5
                node("n1", kTeam),
                node("n2", kTeam),
                "git_sync_status_now " + args(team),  // 8
                node("p1", "org-1"),
                "git_sync_status_now " + args(personal),  // 10
                "git_sync_set_auto " + args({{"org_id", kTeam}, {"auto", false}}),  // 11
                "git_sync_set_auto " + args({{"org_id", "team-elsewhere"}, {"auto", false}}),  // 12
            });
  ASSERT_EQ(answers.size(), 13u);
  EXPECT_EQ(answers[0], "err \"No one is signed in\"");
  // A null org_id is a valid request that answers with sync off and an empty space id.
  EXPECT_EQ(answers[1],
            "ok {\"space_id\":\"\",\"state\":\"off\",\"text\":\"Sync is off\",\"pending\":0,\"last_sync_at\":null,"
            "\"last_error\":null,\"to_decide\":0,\"changed\":false,\"auto\":false}");

  Json mine = ok_value(answers[4]);
  EXPECT_EQ(mine["space_id"], "org-1");
  EXPECT_NE(mine["state"], "off");
  EXPECT_EQ(mine["auto"], true);
  // The personal space may already have changes waiting, so its first count is kept as a baseline
  // instead of being taken as zero.
  const auto seeded = mine["pending"].get<std::uint64_t>();

  Json before = ok_value(answers[5]);
  EXPECT_EQ(before["state"], "idle");
  EXPECT_EQ(before["text"], "Up to date");
  EXPECT_EQ(before["pending"], 0);
  // Nodes n1 and n2 both belong to the team, which moves its count from 0 to 2.
  Json after = ok_value(answers[8]);
  EXPECT_EQ(after["state"], "pending");
  EXPECT_EQ(after["text"], "2 waiting");
  EXPECT_EQ(after["pending"], 2);
  // One more than the baseline, for p1 alone: the team's two nodes do not count towards the
  // personal space.
  EXPECT_EQ(ok_value(answers[10])["pending"], seeded + 1);

  Json switched = ok_value(answers[11]);
  EXPECT_EQ(switched["auto"], false);
  // Switching automatic sync off leaves the waiting changes waiting.
  EXPECT_EQ(switched["pending"], 2);
  // No organization or membership row was added for this id.
  EXPECT_EQ(answers[12], "err \"This space is not one of yours.\"");
  auto stored = git_sync::load_git_config(data / "sync/spaces" / kTeam);
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->auto_sync);
  EXPECT_NE(read_file_or_throw(data / "sync/spaces" / kTeam / "git.json").find("\"auto\": false"), std::string::npos);
  // The switch is kept per space, so the personal config still has it on.
  EXPECT_TRUE(git_sync::load_git_config(data / "sync")->auto_sync);
}

}  // namespace
}  // namespace zelt
