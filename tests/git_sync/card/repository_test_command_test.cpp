// Testing an address and a token from the sync card with git_sync_test, against
// git's own backend over HTTPS and a fake GitHub: what the answer says, which
// token signs in, and that nothing stays behind.
#include <gtest/gtest.h>

#include <thread>

#include "core/files.h"
#include "git_sync/card/repository_probe.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/stored_sign_ins.h"

namespace zelt::git_sync {
namespace {

using testing::ConnectingComputer;
using testing::ConnectOrigin;
using testing::kConnectToken;

// The whole answer text for a repository that can be reached but lacks the asked branch. It is
// expected both when the repository has no commits and when it has main but "draft" was asked for.
constexpr const char* kEmptyBranch = "Reachable; the repository has no such branch yet, Zelt will create it.";

// Each test gets its own origin and its own laptop, so kept tokens and recorded requests do not
// carry over from one test to the next.
class RepositoryTestCommandTest : public ::testing::Test {
 protected:
  RepositoryTestCommandTest() : laptop(origin.config(), "Lab") { origin.github.serve_repository("me", "notes"); }

  Answer test(const Json& args) { return laptop.tc.call("git_sync_test", dump_compact(Json{{"args", args}})); }
  // An unreachable repository is still an ok answer with reachable set to false, so this serves
  // failed probes too. Addresses refused before the probe have to go through test() instead.
  Json test_ok(const Json& args) {
    const Answer answer = test(args);
    EXPECT_TRUE(answer.ok) << answer.value;
    // exists() follows links and is false for a link whose target is gone, so is_symlink() is
    // needed to notice a dangling link left in the folder's place.
    EXPECT_FALSE(std::filesystem::exists(probe_folder(laptop.tc.data_dir)) ||
                 std::filesystem::is_symlink(probe_folder(laptop.tc.data_dir)));
    return answer.value;
  }
  // A commit on the origin's main branch, pushed by another computer.
  void push_main() {
    // Clones the bare repository by its path rather than by origin.remote(), so this push needs no
    // token.
    testing::GitClone other(origin.bare.string(), origin.tmp / "other");
    other.commit({{"manifest.json", "{}"}});
    other.push();
  }

  // Must stay declared before laptop: members are built in this order, and laptop's constructor
  // argument comes from origin.config().
  ConnectOrigin origin;
  ConnectingComputer laptop;
};

TEST_F(RepositoryTestCommandTest, AnEmptyRepositoryIsReachableWithoutItsBranch) {
  // The blank and the line break around the address must be trimmed before use. No branch is sent,
  // which leaves the command to fall back to main.
  const Json outcome = test_ok({{"remote", " " + origin.remote() + "\n"}, {"token", kConnectToken}});
  EXPECT_EQ(outcome, (Json{{"reachable", true},
                           {"branch_found", false},
                           {"visibility", "private"},
                           {"visibility_note", "GitHub confirms the repository is private."},
                           {"host_kind", "github"},
                           {"message", kEmptyBranch}}));
  // "main" was asked for, and nothing was kept.
  EXPECT_TRUE(laptop.tc.secrets->entries().empty());
  EXPECT_FALSE(std::filesystem::exists(laptop.sync_dir() / "git.json"));
}

TEST_F(RepositoryTestCommandTest, TheOutcomeTable) {
  push_main();
  struct Case {
    std::string name;
    Json args;
    bool reachable;
    bool branch_found;
    std::string message;  // empty: the fetch's error, checked apart
  };
  // A wrong token belongs here and not among the refusals: the command succeeds and reports
  // reachable false with a message.
  const Case cases[] = {
      {"an existing branch", {{"remote", origin.remote()}, {"token", kConnectToken}}, true, true,
       "Reachable; branch main found."},
      {"a branch not there yet", {{"remote", origin.remote()}, {"branch", "draft"}, {"token", kConnectToken}}, true,
       false, kEmptyBranch},
      {"a typed token with a line break, used trimmed",
       {{"remote", origin.remote()}, {"token", std::string(kConnectToken) + "\r\n"}}, true, true,
       "Reachable; branch main found."},
      {"a wrong token", {{"remote", origin.remote()}, {"token", "ghp_wrong"}}, false, false, ""},
  };
  // The cases share one laptop and run in order, so the later ones also show that a finished probe
  // does not disturb the next.
  for (const auto& c : cases) {
    const Json outcome = test_ok(c.args);
    EXPECT_EQ(outcome["reachable"], c.reachable) << c.name;
    EXPECT_EQ(outcome["branch_found"], c.branch_found) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(outcome["message"], c.message) << c.name;
    } else {
      EXPECT_FALSE(outcome["message"].get<std::string>().empty()) << c.name;
    }
  }
}

TEST_F(RepositoryTestCommandTest, ARefusingServerIsUnreachableWithItsErrorAsTheMessage) {
  // The token sent is the right one, so the refusal comes from the server's 401 alone. The message
  // speaks of the stored sign-in even though this token was typed.
  origin.server.answer_status(401);
  const Json outcome = test_ok({{"remote", origin.remote()}, {"token", kConnectToken}});
  EXPECT_EQ(outcome["reachable"], false);
  EXPECT_EQ(outcome["branch_found"], false);
  EXPECT_EQ(outcome["message"], "The repository rejected the stored sign-in.");
}

TEST_F(RepositoryTestCommandTest, ATokenOfBlanksLeavesTheKeptTokenToSignIn) {
  push_main();
  write_secret_for_remote(*laptop.tc, origin.remote(), kConnectToken);
  // Trimmed, this token is empty and counts as not sent. A wrong token makes the probe
  // unreachable, so reaching main shows that the kept one signed in to git.
  const Json outcome = test_ok({{"remote", origin.remote()}, {"token", " \t\n"}});
  EXPECT_EQ(outcome["message"], "Reachable; branch main found.");
  const auto asked = origin.github.server().requests();
  // Stops the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(asked.empty());
  // The fake GitHub was asked with the kept token as well, so the fallback covers the visibility
  // question and not just the fetch.
  EXPECT_EQ(asked.back().header("authorization"), std::string("Bearer ") + kConnectToken);
}

TEST_F(RepositoryTestCommandTest, APublicGithubRepositoryIsReportedAndStillProbed) {
  // Replaces the private reply that the fixture set up. Being public is only reported in this test
  // command: the probe goes on, and reachable stays true.
  origin.github.server().serve("/repos/me/notes", R"({"private":false})");
  const Json outcome = test_ok({{"remote", origin.remote()}, {"token", kConnectToken}});
  EXPECT_EQ(outcome["visibility"], "public");
  EXPECT_EQ(outcome["visibility_note"], "This GitHub repository is public. Make it private, then connect.");
  EXPECT_EQ(outcome["reachable"], true);
}

TEST_F(RepositoryTestCommandTest, RefusedAddressesAskNobody) {
  // The http case points at the port the origin really listens on, so a request sent by mistake
  // would show up in its list.
  const std::string port = std::to_string(origin.server.port());
  struct Case {
    std::string remote;
    std::string error;
  };
  // The upper-case HTTP shows that the scheme is recognised whatever its case, while the message
  // still names it in lower case.
  const Case cases[] = {
      {" \n", "Enter the repository URL"},
      {"HTTP://127.0.0.1:" + port + "/me/notes.git",
       "Zelt syncs over https only: this address starts with http://, which would send your token unprotected. Use "
       "the https:// address."},
      {"/srv/zelt/notes.git",
       "Zelt syncs over https only. Paste the repository's https:// address on GitLab or GitHub. A shared folder is "
       "no longer a place a space can sync through."},
  };
  for (const auto& c : cases) {
    const Answer answer = test({{"remote", c.remote}, {"token", kConnectToken}});
    ASSERT_FALSE(answer.ok) << c.remote;
    EXPECT_EQ(answer.value, c.error);
  }
  // Both lists must be empty: neither git nor the visibility question may go out before the
  // address is accepted.
  EXPECT_TRUE(origin.server.requests().empty());
  EXPECT_TRUE(origin.github.server().requests().empty());
}

TEST_F(RepositoryTestCommandTest, ALeftoverProbeFolderGoesWithoutFollowingItsLinks) {
  const auto outside = origin.tmp / "outside";
  create_dirs(outside);
  write_file_atomic(outside / "keep.txt", "mine");
  const auto probe = probe_folder(laptop.tc.data_dir);
  std::filesystem::create_directories(probe);
  // A removal that went through this link would delete keep.txt, which lies outside the probe
  // folder.
  std::filesystem::create_directory_symlink(outside, probe / "link");
  test_ok({{"remote", origin.remote()}, {"token", kConnectToken}});
  EXPECT_FALSE(std::filesystem::exists(probe));
  EXPECT_EQ(read_file_or_throw(outside / "keep.txt"), "mine");
}

// Both commands use the same probe folder under one data folder. They ask for different branches,
// so a mix-up would show as the wrong message in one of the answers.
TEST_F(RepositoryTestCommandTest, TwoTestsAtOnceBothAnswerRightly) {
  push_main();
  Answer first, second;
  std::thread a([&] { first = test({{"remote", origin.remote()}, {"token", kConnectToken}}); });
  std::thread b([&] { second = test({{"remote", origin.remote()}, {"branch", "draft"}, {"token", kConnectToken}}); });
  a.join();
  b.join();
  // The threads write first and second without a lock, so they may be read only after both joins.
  ASSERT_TRUE(first.ok) << first.value;
  ASSERT_TRUE(second.ok) << second.value;
  EXPECT_EQ(first.value["message"], "Reachable; branch main found.");
  EXPECT_EQ(second.value["message"], kEmptyBranch);
  EXPECT_FALSE(std::filesystem::exists(probe_folder(laptop.tc.data_dir)));
}

}  // namespace
}  // namespace zelt::git_sync
