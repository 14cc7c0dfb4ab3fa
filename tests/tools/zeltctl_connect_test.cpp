// Connecting spaces through zeltctl, as a person trying the sync by hand
// would: three data directories, one repository on the test git server, the
// tokens in a real keychain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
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

// Gives a test one bare repository behind an https git server and a fake GitHub, both shared by
// every computer it starts. A computer is a zeltctl process with a data directory of its own under
// tmp, so what one knows of another's notes has come through the repository.
class ZeltctlConnectTest : public ::testing::Test {
 protected:
  // The token the test git server takes.
  static constexpr const char* kToken = "ghp_zeltctl_connect";

  // Members are initialised in the order they are declared: tmp must exist before the repository
  // is made in it, and the repository before the server serves that folder.
  ZeltctlConnectTest()
      : bare(testing::make_bare_repository(tmp / "served", "me/notes.git")),
        server(testing::GitHttpsServer::Options{.root = tmp / "served", .token = kToken}) {}

  // A zeltctl process on its own data directory, signed in as org-1; the git
  // server is a plain https server beside the fake GitHub.
  std::unique_ptr<ZeltctlProcess> computer(const std::string& name) {
    // The certificate file lets the process accept the test server's https, and the two GitHub
    // addresses send its GitHub calls to the fake.
    auto p = std::make_unique<ZeltctlProcess>(std::vector<std::string>{
        "--data-dir", (tmp / name).string(), "--ca-file", testing::test_certificates().ca_file.string(),
        "--github-web", github.web(""), "--github-api", github.server().origin()});
    // EXPECT and not ASSERT, since a fatal assertion can stand only in a function returning void.
    EXPECT_EQ(p->ask("git_sync_set_context " + args({{"org_id", "org-1"}})).rfind("ok", 0), 0u);
    return p;
  }
  // Builds the connect command with the text settings other than the remote left empty. An absent
  // token or join is left out of the arguments altogether, not sent as null.
  static std::string connect(const std::string& remote, const std::optional<std::string>& token,
                             const std::optional<std::string>& join = std::nullopt) {
    Json a{{"org_id", "org-1"},
           {"config",
            {{"remote", remote},
             {"transport", ""},
             {"branch", ""},
             {"username", ""},
             {"author_name", ""},
             {"author_email", ""},
             {"include", {{"documents", true}, {"chats", true}, {"attachments", true}}},
             {"connected_at", ""},
             {"host_kind", ""}}}};
    if (token) a["token"] = *token;
    if (join) a["join"] = *join;
    return "git_sync_connect " + args(a);
  }
  // The id serves as the title too, through the same ?1.
  static std::string node(const std::string& id) {
    return "db_execute " +
           args(Json::array({"INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, 'org-1', "
                             "'fact', ?1, 'text')",
                             Json::array({id}), "run"}));
  }
  // Asks for a count, so a present node answers with the rows [[1]] and an absent one with [[0]].
  static std::string has_node(const std::string& id) {
    return "db_execute " +
           args(Json::array({"SELECT COUNT(*) FROM kb_nodes WHERE id = ?1", Json::array({id}), "values"}));
  }
  std::string remote() const { return server.url("me/notes.git"); }

  // Declared first, so it is also destroyed last, after the servers that use the folder.
  testing::TempDir tmp;
  std::filesystem::path bare;
  testing::GitHttpsServer server;
  testing::FakeGithub github;
};

TEST_F(ZeltctlConnectTest, ThreeComputersConnectToOneRepository) {
  if (!std::getenv("ZELT_TEST_KEYRING"))
    GTEST_SKIP() << "runs inside scripts/test.sh, which starts a keychain of its own";
  auto a = computer("a");
  EXPECT_EQ(a->ask(node("n-a")).rfind("ok", 0), 0u);
  // The token ends in a newline, as a pasted one may, and the push still goes through.
  const Json first = ok_value(a->ask(connect(remote(), std::string(kToken) + "\n")));
  EXPECT_EQ(first["needs_choice"], false) << first;
  EXPECT_EQ(first["report"]["pushed"], true) << first;
  a->finish();

  auto b = computer("b");
  // This computer has no notes of its own, so there is nothing to choose between: the connect goes
  // straight on and imports n-a.
  const Json second = ok_value(b->ask(connect(remote(), std::string(kToken))));
  EXPECT_EQ(second["needs_choice"], false) << second;
  EXPECT_GE(second["report"]["import"]["inserted"].get<int>(), 1) << second;
  EXPECT_EQ(ok_value(b->ask(has_node("n-a")))["rows"], Json::array({Json::array({1})}));
  b->finish();

  auto c = computer("c");
  EXPECT_EQ(c->ask(node("n-c")).rfind("ok", 0), 0u);
  // Here both sides hold notes, n-c on the computer and n-a in the repository, so the first
  // connect only asks and its report is null.
  const Json asked = ok_value(c->ask(connect(remote(), std::string(kToken))));
  EXPECT_EQ(asked["needs_choice"], true) << asked;
  EXPECT_EQ(asked["report"], nullptr);
  // The same connect with the choice made. It carries no token, so one from an earlier connect has
  // to serve.
  const Json added = ok_value(c->ask(connect(remote(), std::nullopt, "add")));
  EXPECT_EQ(added["needs_choice"], false) << added;
  EXPECT_EQ(added["report"]["pushed"], true) << added;
  EXPECT_EQ(ok_value(c->ask(has_node("n-a")))["rows"], Json::array({Json::array({1})}));
}

// Each refusal answers with its own message: one for the http scheme, one for a token written
// before the host.
TEST_F(ZeltctlConnectTest, HttpAndAPasswordInTheAddressAreRefusedWithoutAGitJson) {
  auto a = computer("a");
  const std::string port = std::to_string(server.port());
  EXPECT_EQ(a->ask(connect("http://127.0.0.1:" + port + "/me/notes.git", std::string(kToken))),
            "err \"Zelt syncs over https only: this address starts with http://, which would send your token "
            "unprotected. Use the https:// address.\"");
  EXPECT_EQ(a->ask(connect("https://me:" + std::string(kToken) + "@127.0.0.1:" + port + "/me/notes.git",
                           std::nullopt)),
            "err \"Put the token in the token field, not in the address.\"");
  a->finish();
  // The refusals come before anything is saved, and the server has seen no request.
  EXPECT_FALSE(std::filesystem::exists(tmp / "a" / "sync" / "git.json"));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zelt
