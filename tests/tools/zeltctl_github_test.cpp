// Signing in to GitHub and connecting the personal space through zeltctl, as
// a person trying it by hand would: git_https_server as GitHub for the
// account "tester", the sign-in in a real keychain, one zeltctl process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/json.h"
#include "support/server_program.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"
#include "tools/zeltctl_process.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::ZeltctlProcess;

// One zeltctl process takes the whole sequence, and each step uses what the one before left: a
// context, a device code, a confirmed sign-in, a kept sign-in, then the connection. What the
// server logged and what was written under the data directory are checked only after both programs
// have ended.
TEST(ZeltctlGithubTest, SignsInKeepsTheSignInAndConnectsThePersonalSpaceToANewRepository) {
  // Only the variable's presence counts, not its value. Without it the test is skipped, not
  // failed.
  if (!std::getenv("ZELT_TEST_KEYRING"))
    GTEST_SKIP() << "runs inside scripts/test.sh, which starts a keychain of its own";
  testing::TempDir tmp;
  const auto ca = tmp / "ca.pem";
  const auto log = tmp / "github.log";
  testing::ServerProgram server({"--github", "tester", "--root", (tmp / "served").string(), "--token",
                                 "gho_zeltctl", "--ca", ca.string(), "--log", log.string()});
  // The server prints its address as its first line, so it has to be read before zeltctl can be
  // told where the web pages and the API are. Both options get this one origin.
  const std::string origin = server.first_line();
  ASSERT_TRUE(origin.starts_with("https://127.0.0.1:")) << origin;

  ZeltctlProcess ctl({"--data-dir", (tmp / "a").string(), "--ca-file", ca.string(), "--github-web", origin + "/",
                      "--github-api", origin});
  // rfind with position 0 matches only at the start, so 0 means the answer begins with "ok";
  // anything else gives npos.
  ASSERT_EQ(ctl.ask("git_sync_set_context " + args({{"org_id", "org-1"}})).rfind("ok", 0), 0u);
  const Json started = ok_value(ctl.ask("git_sync_github_start " + args({{"client_id", "Iv1.trying"}})));
  ASSERT_TRUE(started["device_code"].is_string()) << started;
  const std::string poll =
      "git_sync_github_poll " + args({{"client_id", "Iv1.trying"}, {"device_code", started["device_code"]}});
  // The same poll line is sent twice, and the test counts on the server to answer pending the
  // first time and confirm the second.
  EXPECT_EQ(ok_value(ctl.ask(poll))["status"], "pending");
  const Json confirmed = ok_value(ctl.ask(poll));
  EXPECT_EQ(confirmed["status"], "ok") << confirmed;
  EXPECT_EQ(confirmed["message"], "Signed in as tester");
  EXPECT_EQ(ctl.ask("git_sync_github_keep_sign_in {}"), "ok null");
  EXPECT_EQ(ctl.ask("git_sync_github_account {}"), R"(ok {"login":"tester"})");

  const Json connected = ok_value(ctl.ask("git_sync_github_connect " + args({{"org_id", "org-1"}})));
  EXPECT_EQ(connected["report"]["pushed"], true) << connected;
  EXPECT_EQ(ctl.finish(), 0);
  server.stop();

  std::ifstream lines(log);
  std::vector<Json> made;
  // The prefix "POST /user/repos " is 17 characters long, so substr(17) leaves just the JSON body
  // that was sent.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("POST /user/repos ")) made.push_back(Json::parse(line.substr(17)));
  // Exactly one repository may have been asked for, and made[0] is read next, so a wrong count has
  // to end the test here.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]["name"], "zelt-sync");
  EXPECT_EQ(made[0]["private"], true);
  const std::string git_json = read_file_or_throw(tmp / "a" / "sync" / "git.json");
  EXPECT_NE(git_json.find(R"("host_kind": "github")"), std::string::npos) << git_json;
  EXPECT_NE(git_json.find(R"("branch": "main")"), std::string::npos) << git_json;
}

}  // namespace
}  // namespace zelt
