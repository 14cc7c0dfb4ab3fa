// A sync whose stored sign-in git refuses: renewed, found dead, unexplained or
// confirmed by the host, against git's backend refusing every token but the
// one it signs in.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "git_sync/sign_in_rejection.h"
#include "git_sync/space_sync/sign_in_refusal.h"
#include "git_sync/space_sync/space_sync_fixture.h"
#include "git_sync/sync_refusals.h"
#include "support/http_server.h"

namespace zelt::git_sync {
namespace {

using testing::kLiveToken;
using testing::SyncingComputer;
using testing::GithubSyncOrigin;
using testing::TestHttpAnswer;

// Renewals are served and counted on the git server, while the question about the account goes to
// /user on the fake GitHub, so the two kinds of request are told apart by server as well as by
// path.
constexpr const char* kTokenPath = "/login/oauth/access_token";

// Drives whole sync runs against two servers: the git server decides whether a token is refused,
// and the fake GitHub's /user answer decides what that refusal means. The laptop takes its config
// and remote from the origin, so the origin has to be declared first.
class SignInHandlingTest : public ::testing::Test {
 protected:
  GithubSyncOrigin origin;
  SyncingComputer laptop{origin.config(), origin.remote()};

  void host_answers_user(TestHttpAnswer answer) { origin.github.server().serve("/user", std::move(answer)); }
  int token_endpoint_hits() const {
    int n = 0;
    for (const auto& r : origin.server.requests())
      if (r.path == kTokenPath) ++n;
    return n;
  }
  static bool is_git_refusal(const std::string& error) { return is_sign_in_rejection(error); }
};

TEST_F(SignInHandlingTest, ARenewedSignInIsUsedForOneMoreRun) {
  // Stored as JSON with a refresh token, unlike the bare tokens in the other tests, so this
  // sign-in can be renewed. Git accepts only ghu_renewed, so the run can push only after the
  // renewal has replaced ghu_old.
  laptop.store_token(R"({"token":"ghu_old","refresh_token":"ghr_old","expires_at":"2026-03-02T00:00:00Z",)"
                     R"("client_id":"Iv1.app"})");
  origin.server.serve(kTokenPath, TestHttpAnswer{.body = R"({"access_token":"ghu_renewed","token_type":"bearer",)"
                                                         R"("expires_in":28800,"refresh_token":"ghr_renewed"})"});
  origin.server.accept_token("ghu_renewed");

  const auto report = laptop.sync();
  EXPECT_TRUE(report.pushed);
  EXPECT_EQ(token_endpoint_hits(), 1);
  EXPECT_EQ(laptop.stored_token(), "ghu_renewed");
  EXPECT_EQ(origin.github.server().hits("/user"), 0);  // no need to ask the host
  const auto rows = laptop.sync_log();
  // The refused try and the one after the renewal make a single log row, and that row tells the
  // final success.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Json::parse(rows[0])["ok"], true);
  // A refusal that a renewal cures does not count towards the refusals in a row that make the sync
  // give up.
  EXPECT_EQ(sync_refusals(*laptop.tc).load(), 0u);
}

TEST_F(SignInHandlingTest, ATokenTheHostRefusesIsMarkedAndDeleted) {
  laptop.store_token("ghu_revoked");
  host_answers_user(TestHttpAnswer{.status = 401, .body = R"({"message":"Bad credentials"})"});

  const std::string error = laptop.sync_error();
  EXPECT_TRUE(is_git_refusal(error)) << error;  // git's own refusal stays the error
  EXPECT_EQ(laptop.config().token_rejected_at, "2026-03-01T00:00:00.000Z");
  EXPECT_FALSE(laptop.stored_token());
  EXPECT_EQ(laptop.statuses().back()["state"], "attention");
  EXPECT_EQ(laptop.statuses().back()["text"], "Needs your sign-in");
  const auto asked = origin.github.server().requests().back();
  EXPECT_EQ(asked.header("Authorization"), "Bearer ghu_revoked");

  // From now on the space is refused before anything runs.
  laptop.store_token(kLiveToken);
  // The new token is one git would accept, so it is the mark in the config that stops this run.
  // Storing a token does not lift it.
  EXPECT_EQ(laptop.sync_error(), "Needs your sign-in: the host no longer accepts the stored one.");
  // Still the row of the first run: a space refused up front logs nothing.
  EXPECT_EQ(laptop.sync_log().size(), 1u);
}

TEST_F(SignInHandlingTest, RefusalsTheHostCannotExplainAreRetriedTwiceInARow) {
  laptop.store_token("ghu_flaky");
  host_answers_user(TestHttpAnswer{.status = 500, .body = "{}"});
  struct Step {
    bool git_accepts;
    std::string error;  // empty: success
  };
  const std::string later(kSignInStillWorksText);
  const std::string give_up(kKeepsRefusingText);
  // Two refusals in a row are put off and the third gives up. The success at run 3 starts the
  // count again, so runs 4 and 5 are put off once more, and runs 6 and 7 give up.
  const Step steps[] = {
      {false, later}, {false, later}, {true, ""}, {false, later}, {false, later}, {false, give_up}, {false, give_up},
  };
  int n = 0;
  for (const auto& step : steps) {
    ++n;
    // The server signs in one token at a time, so accepting kLiveToken is what makes it refuse the
    // stored ghu_flaky.
    origin.server.accept_token(step.git_accepts ? "ghu_flaky" : kLiveToken);
    EXPECT_EQ(laptop.sync_error(), step.error) << "run " << n;
    const auto status = laptop.statuses().back();
    if (step.error == later) {
      EXPECT_EQ(status["state"], "pending") << "run " << n;
      EXPECT_EQ(status["text"], "Retrying shortly") << "run " << n;
      EXPECT_EQ(laptop.entry().next_attempt_at, laptop.tc.clock->monotonic_now() + std::chrono::seconds(600));
    } else if (step.error == give_up) {
      EXPECT_EQ(status["state"], "attention") << "run " << n;
    }
  }
  // Six refusals leave the token stored and unmarked, because a 500 from the host does not say
  // that the sign-in is dead.
  EXPECT_TRUE(laptop.stored_token());  // never treated as dead
  EXPECT_FALSE(laptop.config().token_rejected_at);
}

TEST_F(SignInHandlingTest, AnAccountTheHostAcceptsPointsAtTheRepositoryNotTheSignIn) {
  laptop.store_token("ghu_sso");
  host_answers_user(TestHttpAnswer{.body = R"({"login":"octo","id":1})"});
  EXPECT_EQ(laptop.sync_error(), kSingleSignOnText);
  // The host's yes explains the refusal, so it is not counted as one to retry, and the token stays
  // stored without a mark.
  EXPECT_EQ(sync_refusals(*laptop.tc).load(), 0u);
  EXPECT_EQ(laptop.stored_token(), "ghu_sso");
  EXPECT_FALSE(laptop.config().token_rejected_at);
  EXPECT_TRUE(laptop.tc.log->contains(LogLevel::Warn, "sync: git refused the sign-in but the host accepts the account"));
}

TEST_F(SignInHandlingTest, SwitchingTheAutomaticSyncWhileARunMarksTheSignInKeepsBoth) {
  for (int round = 0; round < 5; ++round) {
    // The round before left the space marked and its token deleted, which would stop the run
    // before git is asked, so each round connects and stores the token anew.
    laptop.connect(origin.remote());
    laptop.store_token("ghu_revoked");
    // The switch is made the moment the host has refused the token, while the
    // run goes on to mark it.
    std::thread switcher;
    origin.github.server().handle("/user", [&](const testing::RecordedRequest&) {
      // The handler starts the switch and returns without joining it, so the switch and the run's
      // marking can overlap. Waiting here would always finish the switch first.
      switcher = std::thread([&] {
        const auto answer = laptop.tc.call("git_sync_set_auto", R"({"args":{"org_id":"org-1","auto":false}})");
        EXPECT_TRUE(answer.ok) << answer.value;
      });
      return TestHttpAnswer{.status = 401, .body = "{}"};
    });
    EXPECT_TRUE(is_git_refusal(laptop.sync_error()));
    // Joined before the config is read, so that both writes are done. A thread still joinable at
    // the end of the round would terminate the program, and joining one that was never started
    // would throw.
    if (switcher.joinable()) switcher.join();
    const GitConfig config = laptop.config();
    // Both changes go to the same config: a writer that saved a copy read before the other's
    // change would undo it, and one of these two checks would fail.
    EXPECT_FALSE(config.auto_sync) << "round " << round;
    EXPECT_TRUE(config.token_rejected_at) << "round " << round;
  }
}

}  // namespace
}  // namespace zelt::git_sync
