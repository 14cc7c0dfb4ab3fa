// Starting a repository over through zeltctl, as a person trying it by hand
// would: computer A replaces the history on the test git server, computer B
// is refused until it answers how to continue. The tokens live in a real
// keychain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "git_sync/git_config.h"
#include "support/fake_github.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"
#include "tools/zeltctl_process.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::ZeltctlProcess;

// Holds one git server and one fake GitHub that all the computers of a test share, and builds the
// command lines sent to them. A computer is a zeltctl process with a data directory of its own, so
// two of them meet only through the served repository.
class ZeltctlStartOverTest : public ::testing::Test {
 protected:
  // The token the test git server takes.
  static constexpr const char* kToken = "ghp_zeltctl_start_over";

  ZeltctlStartOverTest()
      : bare(testing::make_bare_repository(tmp / "served", "me/notes.git")),
        server(testing::GitHttpsServer::Options{.root = tmp / "served", .token = kToken}) {}

  // Signs in before handing the process out, because the context is kept in its memory and the
  // later commands need it. The check is an EXPECT since a fatal ASSERT cannot be used in a
  // function that returns a value.
  std::unique_ptr<ZeltctlProcess> computer(const std::string& name) {
    auto p = std::make_unique<ZeltctlProcess>(std::vector<std::string>{
        "--data-dir", (tmp / name).string(), "--ca-file", testing::test_certificates().ca_file.string(),
        "--github-web", github.web(""), "--github-api", github.server().origin()});
    EXPECT_EQ(p->ask("git_sync_set_context " + args({{"org_id", "org-1"}})).rfind("ok", 0), 0u);
    return p;
  }
  // The settings left blank are for zeltctl to fill in: with an empty branch the work ends up on
  // main, where the test counts commits. Without `join` the field is left out altogether, not sent
  // as null.
  std::string connect(const std::optional<std::string>& join = std::nullopt) const {
    Json a{{"org_id", "org-1"},
           {"token", kToken},
           {"config",
            {{"remote", server.url("me/notes.git")},
             {"transport", ""},
             {"branch", ""},
             {"username", ""},
             {"author_name", ""},
             {"author_email", ""},
             {"include", {{"documents", true}, {"chats", true}, {"attachments", true}}},
             {"connected_at", ""},
             {"host_kind", ""}}}};
    if (join) a["join"] = *join;
    return "git_sync_connect " + args(a);
  }
  // ?1 is used for both the id and the title, so one parameter is enough.
  static std::string node(const std::string& id) {
    return "db_execute " +
           args(Json::array({"INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, 'org-1', "
                             "'fact', ?1, 'text')",
                             Json::array({id}), "run"}));
  }
  // `extra` is taken by value, so adding org_id leaves the caller's object alone.
  static std::string space(const std::string& command, Json extra = Json::object()) {
    extra["org_id"] = "org-1";
    return command + " " + args(extra);
  }

  // Declared before bare and server, whose initializers use it; members are destroyed in reverse
  // order, so it also outlives them.
  testing::TempDir tmp;
  std::filesystem::path bare;
  testing::GitHttpsServer server;
  testing::FakeGithub github;
};

TEST_F(ZeltctlStartOverTest, AStartsOverAndBAnswersWithAdd) {
  // Checked before any process starts, as connecting needs the keychain for the token.
  if (!std::getenv("ZELT_TEST_KEYRING"))
    GTEST_SKIP() << "runs inside scripts/test.sh, which starts a keychain of its own";
  auto a = computer("a");
  ASSERT_EQ(a->ask(node("n-a")).rfind("ok", 0), 0u);
  ASSERT_EQ(ok_value(a->ask(connect()))["needs_choice"], false);
  auto b = computer("b");
  ASSERT_EQ(b->ask(node("n-b")).rfind("ok", 0), 0u);
  // B joins a repository that already has A's work, so it says up front how to combine the two and
  // is not asked.
  ASSERT_EQ(ok_value(b->ask(connect("add")))["needs_choice"], false);
  // A syncs once more after B has joined, before it replaces the history. The result is not
  // needed, but ok_value still fails the test if the answer is not "ok".
  ok_value(a->ask(space("git_sync_run")));

  const Json report = ok_value(a->ask(space("git_sync_start_over")));
  EXPECT_EQ(report["mode"], "push") << report;
  EXPECT_EQ(report["committed"], true) << report;
  EXPECT_EQ(report["pushed"], true) << report;
  // Counted in the served repository itself: whatever was there before, main now has a single
  // commit.
  EXPECT_EQ(testing::run_git(bare, {"rev-list", "--count", "main"}), "1\n");

  // The first run finds out about the new history and reports it. The second gives a different
  // refusal, which shows that B remembers the open question and does not simply sync on a retry.
  const std::string first = b->ask(space("git_sync_run"));
  EXPECT_EQ(first.rfind("err \"The repository was started over from ", 0), 0u) << first;
  const std::string second = b->ask(space("git_sync_run"));
  EXPECT_TRUE(second.ends_with(". Choose how to continue first.\"")) << second;

  const Json joined = ok_value(b->ask(space("git_sync_join", {{"mode", "add"}})));
  EXPECT_EQ(joined["needs_choice"], false) << joined;
  EXPECT_EQ(joined["report"]["pushed"], true) << joined;
  // Read from B's data directory while its process is still running: the answer must have cleared
  // the stored reset, not just the one in memory.
  const auto config = git_sync::load_git_config(tmp / "b" / "sync");
  ASSERT_TRUE(config);
  EXPECT_FALSE(config->reset_by.has_value());
  // With the question answered, the command that was refused twice now runs as an ordinary sync.
  EXPECT_EQ(ok_value(b->ask(space("git_sync_run")))["mode"], "sync");
}

}  // namespace
}  // namespace zelt
