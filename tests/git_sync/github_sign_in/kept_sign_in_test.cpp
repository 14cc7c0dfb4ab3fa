// Keeping the GitHub sign-in in the keychain, and telling its account: what
// reaches the keychain when, which spaces stop waiting for a sign-in, and
// that an account GitHub no longer accepts is no error.
#include <gtest/gtest.h>

#include "core/json.h"
#include "git_sync/git_config.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/hosts.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_refusals.h"
#include "support/fake_github.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {
namespace {

using testing::FakeGithub;

// Covers what follows a confirmed code: the keep command moves the pending sign-in from memory to
// the keychain, and the account command asks "/user" whose token is stored there. The tests put a
// sign-in in memory or in the keychain directly, so no device flow has to run first. Keeping also
// resets the refusal count, clears the refusal marks of spaces on GitHub and sets the known spaces
// to retry. Both commands share one core, whose test keychain and fake GitHub record what was
// touched.
constexpr const char* kTeamOnGithub = "0a1b2c3d-0000-4000-8000-000000000001";
constexpr const char* kTeamElsewhere = "0a1b2c3d-0000-4000-8000-000000000002";
constexpr const char* kRejectedAt = "2026-03-01T08:00:00.000Z";

class KeptSignInTest : public ::testing::Test {
 protected:
  KeptSignInTest() : tc(github.config()) { tc.setup(); }

  Answer keep() { return tc.call("git_sync_github_keep_sign_in"); }
  Answer account() { return tc.call("git_sync_github_account"); }
  // Taken from the core's own config, because the keychain key contains this address and here it
  // is the fake's.
  std::string web_address() const { return github_web_address(tc.core->config().hosts); }
  std::optional<std::string> kept_secret() const {
    return tc.secrets->secret(sign_in_keychain_service(*tc.core), "token:" + web_address());
  }
  void pend(const std::string& login, const std::string& token) {
    // Only a token is given, with no refresh token, which is why the kept secret can be compared
    // with the bare token text.
    set_pending_github_sign_in(*tc, {login, StoredSignIn{.token = token}});
  }
  // A connected space whose sign-in GitHub refused at kRejectedAt.
  void connected(const std::filesystem::path& dir, const std::string& remote) {
    GitConfig config;
    config.remote = remote;
    config.transport = "https";
    config.branch = "main";
    config.author_name = "Zelt on Lab";
    config.author_email = "m@sync.zelt.invalid";
    config.token_rejected_at = kRejectedAt;
    config.connected_at = kRejectedAt;
    // Set to "github" even for the space on another host, so the tests can only pass if spaces are
    // told apart by their remote and not by this field.
    config.host_kind = "github";
    save_git_config(dir, config);
  }

  FakeGithub github;
  testing::TestCore tc;
};

TEST_F(KeptSignInTest, KeepingStoresThePendingSignInUnderTheGithubKey) {
  pend("octo-cat", "gho_pending");
  // Starts above zero so that the reset at the end of the test can be seen.
  sync_refusals(*tc).store(3);
  EXPECT_TRUE(tc.secrets->entries().empty());
  const Answer answer = keep();
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, nullptr);
  EXPECT_EQ(kept_secret(), "gho_pending");
  EXPECT_EQ(tc.secrets->entries().size(), 1u);
  EXPECT_FALSE(peek_pending_github_sign_in(*tc));
  EXPECT_EQ(sync_refusals(*tc).load(), 0u);
}

TEST_F(KeptSignInTest, KeepingWithoutAPendingSignInNeedsAStoredOne) {
  const Answer neither = keep();
  ASSERT_FALSE(neither.ok);
  EXPECT_EQ(neither.value, "The GitHub sign-in did not finish. Sign in again.");

  write_keychain_secret(*tc, web_address(), "gho_stored");
  // The lock is a temporary that ends with this statement, so it is free again before keep() has
  // to set the same entry.
  sync::lock_sync_states(*tc)->entries["org-1"].retry_now = false;
  const Answer stored = keep();
  ASSERT_TRUE(stored.ok) << stored.value;
  EXPECT_EQ(kept_secret(), "gho_stored");
  EXPECT_TRUE(sync::lock_sync_states(*tc)->entries["org-1"].retry_now);
  // A stored token is taken as it is; keeping does not ask GitHub whether it still works.
  EXPECT_TRUE(github.requests().empty());
}

TEST_F(KeptSignInTest, KeepingClearsTheRefusalMarksOfGithubSpacesOnlyAndRetriesEverySpace) {
  connected(personal_sync_dir(tc.data_dir), github.web("me/notes.git"));
  connected(team_sync_root(tc.data_dir) / kTeamOnGithub, github.web("team/space.git"));
  connected(team_sync_root(tc.data_dir) / kTeamElsewhere, "https://127.0.0.3/team/space.git");
  {
    // The block around this lock releases it before keep() runs, which needs the same states to
    // set the retries.
    auto states = sync::lock_sync_states(*tc);
    for (const char* id : {"org-1", kTeamOnGithub, kTeamElsewhere}) {
      states->entries[id].retry_now = false;
      states->entries[id].last_error = "The repository rejected the stored sign-in.";
    }
  }
  pend("octo-cat", "gho_pending");
  ASSERT_TRUE(keep().ok);

  EXPECT_FALSE(load_git_config(personal_sync_dir(tc.data_dir))->token_rejected_at);
  EXPECT_FALSE(load_git_config(team_sync_root(tc.data_dir) / kTeamOnGithub)->token_rejected_at);
  // A new GitHub sign-in says nothing about a token another server refused, so that mark keeps its
  // old time.
  EXPECT_EQ(load_git_config(team_sync_root(tc.data_dir) / kTeamElsewhere)->token_rejected_at, kRejectedAt);
  auto states = sync::lock_sync_states(*tc);
  for (const char* id : {"org-1", kTeamOnGithub, kTeamElsewhere}) {
    // Retrying is wider than clearing marks: the space on the other host is tried again too, and
    // its last error is dropped.
    EXPECT_TRUE(states->entries[id].retry_now) << id;
    EXPECT_FALSE(states->entries[id].last_error) << id;
  }
}

TEST_F(KeptSignInTest, AKeychainThatRefusesFailsTheKeepAndThePendingSignInIsGone) {
  pend("octo-cat", "gho_pending");
  tc.secrets->fail_writes("the keychain is locked");
  const Answer answer = keep();
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Keyring error: the keychain is locked");
  // The pending sign-in is taken before the write, so after this failure another keep() has
  // nothing pending to store.
  EXPECT_FALSE(peek_pending_github_sign_in(*tc));
}

TEST_F(KeptSignInTest, TheAccountIsTheLoginOfTheStoredTokenOrNull) {
  EXPECT_EQ(dump_compact(account().value), R"({"login":null})");
  // Without a stored token the answer is known at once, so GitHub is not asked.
  EXPECT_TRUE(github.requests().empty());

  write_keychain_secret(*tc, web_address(), "gho_stored");
  github.sign_in_as("octo-cat");
  const Answer known = account();
  ASSERT_TRUE(known.ok) << known.value;
  EXPECT_EQ(dump_compact(known.value), R"({"login":"octo-cat"})");
  EXPECT_EQ(github.requests_to("/user").back().header("Authorization"), "Bearer gho_stored");

  struct Case {
    int status;
    std::string body;
  };
  // A refused token, an answer without a login and a body that is not JSON all give a null login
  // in a successful answer. A poll is stricter and fails on the last two kinds.
  const Case refusals[] = {{401, R"({"message":"Bad credentials"})"}, {200, R"({"id":1})"}, {500, "<html>"}};
  for (const auto& c : refusals) {
    github.server().serve("/user", c.body, c.status);
    const Answer answer = account();
    ASSERT_TRUE(answer.ok) << c.body;
    EXPECT_EQ(dump_compact(answer.value), R"({"login":null})") << c.body;
  }
}

}  // namespace
}  // namespace zelt::git_sync
