// Switching a connected space from its hand-typed token to the GitHub sign-in
// through git_sync_github_relink: which spaces may switch, and what git.json,
// the keychain and the pending sign-in hold afterwards.
#include <gtest/gtest.h>

#include "core/json.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/hosts.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"

namespace zelt::git_sync {
namespace {

using testing::ConnectingComputer;
using testing::FakeGithub;

// Writes a connected space's git.json by hand, runs git_sync_github_relink and compares git.json,
// the keychain and the pending sign-in with what they held before. The command works from local
// state: the space must be connected, its remote must be on the configured GitHub web host, and a
// sign-in must be pending, checked so that a wrong host is reported before a missing sign-in. On
// success the pending token goes to the keychain and git.json takes its login; on failure all of
// them stay as they were.
constexpr const char* kRejectedAt = "2026-02-01T08:00:00.000Z";

class GithubRelinkTest : public ::testing::Test {
 protected:
  // The laptop takes its host settings from github, which must therefore be declared first.
  GithubRelinkTest() : laptop(github.config(), "Lab") {}

  Answer relink() { return laptop.tc.call("git_sync_github_relink", R"({"args":{"org_id":"org-1"}})"); }
  // The login differs from the "git" that connected() writes, so a switched username can be told
  // from an untouched one.
  void pend() { set_pending_github_sign_in(*laptop.tc, {"octo-cat", StoredSignIn{.token = "gho_device"}}); }
  const HostsConfig& hosts() { return laptop.tc->config().hosts; }
  // Saves the settings directly, without a connect, so no request is made. The rejection mark is
  // set so that tests can see whether a relink clears it.
  void connected(const std::string& remote) {
    GitConfig config;
    config.remote = remote;
    config.transport = "https";
    config.branch = "main";
    config.username = "git";
    config.author_name = "Zelt on Lab";
    config.author_email = "m@sync.zelt.invalid";
    config.token_rejected_at = kRejectedAt;
    config.connected_at = kRejectedAt;
    config.host_kind = "github";
    save_git_config(laptop.sync_dir(), config);
  }

  FakeGithub github;
  ConnectingComputer laptop;
};

TEST_F(GithubRelinkTest, OnlyASpaceOnTheGithubWebHostWithAPendingSignInSwitches) {
  const std::string host = github_web_host(hosts());
  const std::string elsewhere = "This space's repository is not on " + host +
                                ", so a GitHub sign-in cannot reach it. Its own sign-in is in Settings, under Sync.";
  struct Case {
    std::string name;
    std::optional<std::string> remote;  // none: not connected
    bool pending;
    std::string error;
  };
  // The port row differs from the test host only in its port, which is enough to count as
  // elsewhere. The last row has no pending sign-in either, yet expects the host's message, which
  // fixes the order of the two checks.
  const Case cases[] = {
      {"not connected", std::nullopt, true, "No repository is connected"},
      {"a GitLab server", "https://127.0.0.3/group/notes.git", true, elsewhere},
      {"another port", "https://127.0.0.1:1/me/notes.git", true, elsewhere},
      {"no pending sign-in", github.web("me/notes.git"), false, "Sign in with GitHub first"},
      // "www." before an IP address is no host at all (the www. rule itself: RemotesTest.HostKinds).
      {"the www. host of an address", "https://www." + host + "/me/notes.git", false, elsewhere},
  };
  // A stored sign-in does not replace a pending one: the row without a pending sign-in is still
  // refused, and this token must come through all rounds unchanged.
  write_keychain_secret(*laptop.tc, github_web_address(hosts()), "gho_stored");
  for (const auto& c : cases) {
    // Removes the git.json of the round before, without which the row that is not connected would
    // be.
    std::filesystem::remove_all(laptop.sync_dir());
    if (c.remote) connected(*c.remote);
    if (c.pending) pend();
    else clear_pending_github_sign_in(*laptop.tc);
    const Answer answer = relink();
    ASSERT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.value, c.error) << c.name;
    EXPECT_EQ(peek_pending_github_sign_in(*laptop.tc).has_value(), c.pending) << c.name;
    if (c.remote) {
      EXPECT_EQ(laptop.git_json()->token_rejected_at, kRejectedAt) << c.name;
    }
  }
  EXPECT_EQ(read_keychain_secret(*laptop.tc, github_web_address(hosts())), "gho_stored");
  EXPECT_TRUE(github.requests().empty());
}

TEST_F(GithubRelinkTest, TheSpaceSwitchesToTheSignInAndItsTypedTokenGoes) {
  const std::string remote = github.web("me/notes.git");
  connected(remote);
  // A typed token is kept under a key derived from the remote, apart from the GitHub sign-in's
  // entry, so the test can watch one go and the other arrive.
  const std::string typed_key = *derive_typed_token_key(remote, hosts());
  write_keychain_secret(*laptop.tc, typed_key, "ghp_typed");
  pend();

  const Answer answer = relink();
  ASSERT_TRUE(answer.ok) << answer.value;
  const Json reply = answer.value;
  EXPECT_EQ(reply["has_token"], true);
  EXPECT_EQ(reply["config"]["username"], "octo-cat");
  EXPECT_EQ(reply["config"]["token_rejected_at"], nullptr);

  const auto config = laptop.git_json();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->username, "octo-cat");
  EXPECT_FALSE(config->token_rejected_at);
  EXPECT_EQ(config->remote, remote);
  // The typed token is deleted only as part of a switch that succeeds; the space now depends on
  // the shared GitHub entry alone.
  EXPECT_FALSE(read_keychain_secret(*laptop.tc, typed_key));
  EXPECT_EQ(read_keychain_secret(*laptop.tc, github_web_address(hosts())), "gho_device");
  EXPECT_FALSE(peek_pending_github_sign_in(*laptop.tc));
}

TEST_F(GithubRelinkTest, AKeychainThatRefusesLeavesTheSpaceAndThePendingSignIn) {
  connected(github.web("me/notes.git"));
  pend();
  // Makes the first step that changes anything fail. The keychain has to be written before
  // git.json is saved and the pending sign-in dropped, or the space would name a login without a
  // stored token.
  laptop.tc.secrets->fail_writes("locked");
  const Answer answer = relink();
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Keyring error: locked");
  EXPECT_EQ(laptop.git_json()->username, "git");
  // Still pending, so the user can try again once the keychain is unlocked, without another
  // sign-in.
  EXPECT_TRUE(peek_pending_github_sign_in(*laptop.tc));
}

}  // namespace
}  // namespace zelt::git_sync
