/*
 * Checks how a refused sign-in is handled in two places. Unexplained refusals are counted on the
 * core until a limit turns them from TryLater to Final, and a token the host rejects is dropped
 * from the store and, where git.json still names the same remote, noted there with the time.
 */
#include "git_sync/space_sync/sign_in_refusal.h"

#include <gtest/gtest.h>

#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_refusals.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;
using Kind = SignInDecision::Kind;

constexpr const char* kRemote = "https://git.example.org/me/notes.git";

class SignInRefusalTest : public ::testing::Test {
 protected:
  testing::TestCore tc;
  Core& core = *tc;
  fs::path sync_dir = personal_sync_dir(tc.data_dir);

  void connect(const std::string& remote) {
    GitConfig c;
    c.remote = remote;
    c.transport = "https";
    c.branch = "main";
    c.connected_at = "2026-01-02T03:04:05.006Z";
    c.host_kind = "other";
    save_git_config(sync_dir, c);
  }
};

TEST_F(SignInRefusalTest, TheThirdUnexplainedRefusalInARowGivesUp) {
  const SignInDecision later{Kind::TryLater, ""};
  const SignInDecision give_up{Kind::Final, std::string(kKeepsRefusingText)};
  EXPECT_EQ(note_sync_refusal(core), later);
  EXPECT_EQ(note_sync_refusal(core), later);
  EXPECT_EQ(note_sync_refusal(core), give_up);
  // One more refusal past the limit shows that the answer stays Final until reset_sync_refusals
  // starts the count again.
  EXPECT_EQ(note_sync_refusal(core), give_up);
  reset_sync_refusals(core);
  EXPECT_EQ(note_sync_refusal(core), later);
}

TEST_F(SignInRefusalTest, ARejectedTokenIsMarkedOnlyForItsOwnRemoteAndAlwaysForgotten) {
  struct Case {
    std::string name;
    std::optional<std::string> connected;  // none: no git.json
    bool marked;
  };
  const Case cases[] = {
      {"the same remote", kRemote, true},
      {"another remote", std::string(kRemote) + "/", false},
      {"the remote in other letters", "https://git.example.org/Me/notes.git", false},
      {"no git.json", std::nullopt, false},
  };
  tc.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
  for (const auto& c : cases) {
    // Takes away the git.json of the previous round; the last case connects nothing and would
    // otherwise find the earlier one.
    clear_repository_connection(sync_dir);
    if (c.connected) connect(*c.connected);
    // The token is stored anew each round, because marking it rejected removes it, and under
    // kRemote even when git.json names another remote.
    write_secret_for_remote(core, kRemote, "tok-dead");
    mark_token_rejected(core, sync_dir, kRemote);
    const auto config = load_git_config(sync_dir);
    EXPECT_EQ(config && config->token_rejected_at, c.marked) << c.name;
    if (c.marked) {
      EXPECT_EQ(config->token_rejected_at, "2026-03-01T00:00:00.000Z");
    }
    EXPECT_FALSE(read_stored_token(core, tc.data_dir, kRemote)) << c.name;
  }
}

}  // namespace
}  // namespace zelt::git_sync
