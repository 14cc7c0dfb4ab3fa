// A blank author never reaches git, whose commits refuse an empty name or
// e-mail: wherever it comes from (the connection editor through
// git_sync_update, a hand-edited git.json), it is filled as connecting fills
// it, the sync goes through with that author, and the page is shown the
// author that is used.
#include "git_sync/commit_author.h"

#include <gtest/gtest.h>

#include "git_sync/space_sync/space_sync_fixture.h"
#include "sync/space/machine_identity.h"

namespace zelt::git_sync {
namespace {

using testing::GithubSyncOrigin;
using testing::kLiveToken;
using testing::kPersonalSpace;
using testing::SyncingComputer;

class CommitAuthorTest : public ::testing::Test {
 protected:
  CommitAuthorTest() { laptop.store_token(kLiveToken); }

  sync::MachineIdentity machine() { return sync::load_machine_identity(*laptop.tc, laptop.tc.data_dir); }
  std::string filled_name() { return "Zelt on " + machine().name; }
  std::string filled_email() { return machine().id + "@sync.zelt.invalid"; }
  // Author and committer of the origin's last commit, "name <email>" each.
  std::string origin_author() { return testing::run_git(origin.bare, {"log", "-1", "--format=%an <%ae>|%cn <%ce>", "main"}); }
  Answer call(const std::string& name, const Json& args) {
    return laptop.tc.call(name, dump_compact(Json{{"args", args}}));
  }

  GithubSyncOrigin origin;
  SyncingComputer laptop{origin.config(), origin.remote()};
};

TEST(CommitAuthorFill, OnlyABlankNameOrEmailIsFilledAsConnectingFillsIt) {
  const sync::MachineIdentity machine{"m-7", "Cleanroom laptop", "2026-01-01T00:00:00.000Z"};
  struct Case {
    std::string name, email;
    std::string want_name, want_email;
  };
  const Case cases[] = {
      {"", "", "Zelt on Cleanroom laptop", "m-7@sync.example"},
      {" \t", "ada@example.com", "Zelt on Cleanroom laptop", "ada@example.com"},
      {"Ada", "\n", "Ada", "m-7@sync.example"},
      {" Ada ", " ada@example.com", " Ada ", " ada@example.com"},  // kept byte for byte
  };
  for (const auto& c : cases) {
    GitConfig config;
    config.author_name = c.name;
    config.author_email = c.email;
    EXPECT_EQ(has_blank_commit_author(config), c.want_name != c.name || c.want_email != c.email);
    fill_blank_commit_author(config, machine, "sync.example");
    EXPECT_EQ(config.author_name, c.want_name);
    EXPECT_EQ(config.author_email, c.want_email);
  }
}

TEST_F(CommitAuthorTest, AHandEditedGitJsonWithoutAnAuthorStillSyncsWithTheFilledAuthor) {
  laptop.change_config([](GitConfig& c) {
    c.author_name = "";
    c.author_email = "  ";
  });
  const auto report = laptop.sync();
  EXPECT_TRUE(report.pushed);
  const std::string author = filled_name() + " <" + filled_email() + ">";
  EXPECT_EQ(origin_author(), author + "|" + author + "\n");

  // The sync card's status shows the author the commits carry.
  const Answer status = call("git_sync_status", {{"org_id", kPersonalSpace}});
  ASSERT_TRUE(status.ok) << status.value;
  EXPECT_EQ(status.value["config"]["author_name"], filled_name());
  EXPECT_EQ(status.value["config"]["author_email"], filled_email());
}

TEST_F(CommitAuthorTest, TheConnectionEditorsBlankAuthorIsSavedFilledAndTheNextSyncGoesThrough) {
  Json config = git_config_json(laptop.config());
  config["author_name"] = "";
  config["author_email"] = "";
  const Answer saved = call("git_sync_update", {{"org_id", kPersonalSpace}, {"config", config}});
  ASSERT_TRUE(saved.ok) << saved.value;
  EXPECT_EQ(saved.value["config"]["author_name"], filled_name());
  EXPECT_EQ(saved.value["config"]["author_email"], filled_email());
  EXPECT_EQ(laptop.config().author_name, filled_name());
  EXPECT_EQ(laptop.config().author_email, filled_email());

  const Answer synced = call("git_sync_now", {{"org_id", kPersonalSpace}});
  ASSERT_TRUE(synced.ok) << synced.value;
  EXPECT_EQ(origin_author(), filled_name() + " <" + filled_email() + ">|" + filled_name() + " <" + filled_email() + ">\n");

  // An author typed in is kept as typed.
  config["author_name"] = "Ada Lovelace";
  config["author_email"] = "ada@example.com";
  const Answer typed = call("git_sync_update", {{"org_id", kPersonalSpace}, {"config", config}});
  ASSERT_TRUE(typed.ok) << typed.value;
  EXPECT_EQ(typed.value["config"]["author_name"], "Ada Lovelace");
  EXPECT_EQ(typed.value["config"]["author_email"], "ada@example.com");
}

}  // namespace
}  // namespace zelt::git_sync
