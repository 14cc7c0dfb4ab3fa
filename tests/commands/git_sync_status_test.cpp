/*
 * These tests drive the commands behind automatic sync: choosing the context space, reading a
 * space's status and switching automatic sync on or off. Each test calls through the command
 * table, then checks three places where the effect may show: the answer, the shared sync states
 * and the number of "sync-status" events. The context set in the sync states also counts as being
 * signed in, so the status and switch commands refuse until it is set. A space's git config on
 * disk decides whether its sync is off, and the tests save one midway to compare both sides.
 */
#include <gtest/gtest.h>

#include "commands/connected_config.h"
#include "commands/git_sync/auto_sync.h"
#include "commands/signed_in_fixture.h"
#include "core/files.h"
#include "git_sync/git_config.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt {
namespace {

using testing::a_config;
using testing::kTeam;

// Two teams are set up to tell membership apart: org-1 is an active member of kTeam, while
// team-none exists without a member. A refusal for team-none is therefore about membership and not
// about an unknown space.
struct AutoSyncCommandsTest : ::testing::Test {
  testing::TestCore t;
  std::filesystem::path team_dir;

  void SetUp() override {
    t.setup();
    team_dir = t.data_dir / "sync/spaces" / kTeam;
    db::with_database(t->database(), [](db::Connection& c) {
      c.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'T', 't', 'team'), ('team-none', 'N', "
            "'n', 'team')",
            {db::Value(std::string(kTeam))});
      c.run("INSERT INTO space_members (space_id, user_id, role, status) VALUES (?1, 'org-1', 'member', 'active')",
            {db::Value(std::string(kTeam))});
    });
  }
  std::string error(const Answer& a) { return a.ok ? "ok" : a.value.get<std::string>(); }
  // The count runs from the start of the test, so each expectation includes the events of earlier
  // steps.
  std::size_t status_events() { return t.events->events_named("sync-status").size(); }
};

TEST_F(AutoSyncCommandsTest, SettingTheContext) {
  git_sync::save_git_config(team_dir, a_config());
  // An id made of blanks counts as no space: the context is cleared and the off status is
  // answered, even though the team has a config on disk.
  Answer blank = t.call("git_sync_set_context", R"({"args":{"org_id":"   "}})");
  ASSERT_TRUE(blank.ok) << blank.value;
  EXPECT_EQ(dump_compact(blank.value),
            "{\"space_id\":\"\",\"state\":\"off\",\"text\":\"Sync is off\",\"pending\":0,\"last_sync_at\":null,"
            "\"last_error\":null,\"to_decide\":0,\"changed\":false,\"auto\":false}");
  EXPECT_EQ(sync::get_context_org(*t), std::nullopt);
  EXPECT_TRUE(t.call("git_sync_set_context", R"({"args":{}})").ok);
  EXPECT_TRUE(t.call("git_sync_set_context", R"({"args":{"org_id":null}})").ok);
  EXPECT_EQ(status_events(), 1u);  // the same off status three times

  Answer team = t.call("git_sync_set_context", std::string(R"({"args":{"org_id":")") + kTeam + "\"}}");
  ASSERT_TRUE(team.ok) << team.value;
  EXPECT_EQ(team.value["state"], "idle");
  EXPECT_EQ(team.value["auto"], true);
  EXPECT_EQ(sync::get_context_org(*t), kTeam);
  // The team's status differs from the off status sent before, so it goes out as a second event.
  EXPECT_EQ(status_events(), 2u);

  Answer untrimmed = t.call("git_sync_set_context", R"({"args":{"org_id":" org-1 "}})");
  ASSERT_TRUE(untrimmed.ok);
  // Trimming serves only to recognise a blank id. Any other id is stored as it came, with its
  // blanks.
  EXPECT_EQ(sync::get_context_org(*t), " org-1 ");

  // Leaving out org_id is allowed, but leaving out the whole args object is a decoding error.
  EXPECT_EQ(error(t.call("git_sync_set_context", "{}")),
            "invalid args `args` for command `git_sync_set_context`: command git_sync_set_context missing required "
            "key args");
}

TEST_F(AutoSyncCommandsTest, StatusNowIsForOwnSpacesAndSendsNothing) {
  const std::string team_args = std::string(R"({"args":{"org_id":")") + kTeam + "\"}}";
  // The team is a valid one here, so the refusal comes from the missing context alone.
  EXPECT_EQ(error(t.call("git_sync_status_now", team_args)), "No one is signed in");
  sync::set_context_org(*t, "org-1");
  EXPECT_EQ(error(t.call("git_sync_status_now", R"({"args":{"org_id":"team-none"}})")),
            "This space is not one of yours.");
  // Membership is enough to ask; without a saved config the answer is an off status and not an
  // error.
  Answer off = t.call("git_sync_status_now", team_args);
  ASSERT_TRUE(off.ok) << off.value;
  EXPECT_EQ(off.value["state"], "off");
  git_sync::save_git_config(team_dir, a_config());
  db::with_database(t->database(), [](db::Connection& c) {
    c.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n1', ?1, 'fact', 'A', '')",
          {db::Value(std::string(kTeam))});
  });
  Answer pending = t.call("git_sync_status_now", team_args);
  EXPECT_EQ(pending.value["state"], "pending");
  EXPECT_EQ(pending.value["text"], "1 waiting");
  EXPECT_EQ(pending.value["pending"], 1);
  // The context was set through the sync states and not through its command, so even one event
  // would have come from a status query.
  EXPECT_EQ(status_events(), 0u);
  EXPECT_EQ(error(t.call("git_sync_status_now", R"({"args":{}})")),
            "invalid args `args` for command `git_sync_status_now`: missing field `org_id`");
}

TEST_F(AutoSyncCommandsTest, SwitchingAutomaticSync) {
  // The extra key is there on purpose: unknown arguments are ignored, while a missing `auto` is
  // refused below.
  const std::string off = std::string(R"({"args":{"org_id":")") + kTeam + R"(","auto":false,"other":1}})";
  const std::string on = std::string(R"({"args":{"org_id":")") + kTeam + R"(","auto":true}})";
  EXPECT_EQ(error(t.call("git_sync_set_auto", off)), "No one is signed in");
  sync::set_context_org(*t, "org-1");
  // The user is a member now, but no config is saved yet, so there is nothing to switch.
  EXPECT_EQ(error(t.call("git_sync_set_auto", off)), "Sync is off");
  EXPECT_EQ(error(t.call("git_sync_set_auto", R"({"args":{"org_id":"team-none","auto":true}})")),
            "This space is not one of yours.");
  EXPECT_EQ(error(t.call("git_sync_set_auto", std::string(R"({"args":{"org_id":")") + kTeam + "\"}}")),
            "invalid args `args` for command `git_sync_set_auto`: missing field `auto`");

  git_sync::save_git_config(team_dir, a_config());
  Answer switched_off = t.call("git_sync_set_auto", off);
  ASSERT_TRUE(switched_off.ok) << switched_off.value;
  EXPECT_EQ(switched_off.value["auto"], false);
  EXPECT_EQ(switched_off.value["state"], "idle");
  EXPECT_FALSE(git_sync::load_git_config(team_dir)->auto_sync);
  // Switching off asks for no sync, while switching on sets retry_now so that the next pass picks
  // the space up without waiting.
  EXPECT_FALSE(sync::lock_sync_states(*t)->entry(kTeam).retry_now);
  EXPECT_EQ(status_events(), 1u);

  Answer switched_on = t.call("git_sync_set_auto", on);
  ASSERT_TRUE(switched_on.ok);
  EXPECT_EQ(switched_on.value["auto"], true);
  EXPECT_TRUE(git_sync::load_git_config(team_dir)->auto_sync);
  EXPECT_TRUE(sync::lock_sync_states(*t)->entry(kTeam).retry_now);
  EXPECT_EQ(status_events(), 2u);
  // Switching off again leaves the retry flag as it was.
  ASSERT_TRUE(t.call("git_sync_set_auto", off).ok);
  EXPECT_TRUE(sync::lock_sync_states(*t)->entry(kTeam).retry_now);

  // The personal space's folder is <data>/sync.
  git_sync::save_git_config(t.data_dir / "sync", a_config());
  ASSERT_TRUE(t.call("git_sync_set_auto", R"({"args":{"org_id":"org-1","auto":false}})").ok);
  EXPECT_FALSE(git_sync::load_git_config(t.data_dir / "sync")->auto_sync);
}

TEST_F(AutoSyncCommandsTest, SyncNowStillDecodesItsArguments) {
  // No context or config is set up, and the answer is still the missing field.
  EXPECT_EQ(error(t.call("git_sync_now", R"({"args":{}})")),
            "invalid args `args` for command `git_sync_now`: missing field `org_id`");
}

}  // namespace
}  // namespace zelt
