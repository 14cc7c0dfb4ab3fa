// Starting and polling the GitHub device flow through its commands, against
// the fake GitHub: what is sent, what each of GitHub's answers becomes, and
// that only a confirmed account becomes the pending sign-in.
#include <gtest/gtest.h>

#include "core/json.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "support/fake_github.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

using testing::FakeGithub;
using testing::TestHttpAnswer;

// Drives the start and poll commands of a test core whose config points at a fake GitHub, so the
// tests see both the requests sent and the answers returned. The fixture's helpers wrap each
// command's arguments in JSON, and pending() shows what a poll left in memory. A poll first asks
// the token endpoint; only a token leads on to "/user" for the login, and only a login makes the
// sign-in pending. A start that GitHub turns down is a failed answer, while an error code GitHub
// gives to a poll is a successful answer carrying a status.
constexpr const char* kWaiting = "Waiting for you to confirm the code on GitHub";

class DeviceFlowTest : public ::testing::Test {
 protected:
  DeviceFlowTest() : tc(github.config()) { tc.setup(); }

  Answer start(const std::string& client_id = "Iv1.test") {
    return tc.call("git_sync_github_start", dump_compact(Json{{"args", {{"client_id", client_id}}}}));
  }
  // The default code is not the "device-code-1" that start returns: the polling tests never call
  // start, so a poll depends on its own arguments and not on an earlier command.
  Answer poll(const std::string& client_id = "Iv1.test", const std::string& device_code = "dc-1") {
    return tc.call("git_sync_github_poll",
                   dump_compact(Json{{"args", {{"client_id", client_id}, {"device_code", device_code}}}}));
  }
  // Peeking leaves the sign-in in place, so a test can look several times in a row and find the
  // same one.
  std::optional<PendingGithubSignIn> pending() { return peek_pending_github_sign_in(*tc); }

  // Must stay above tc: members are built in the order they are declared, and the constructor
  // makes tc from github.config(). It also means the fake outlives the core.
  FakeGithub github;
  testing::TestCore tc;
};

TEST_F(DeviceFlowTest, ABlankClientIdIsRefusedBeforeAnyRequest) {
  // Nothing but blanks trims down to an empty id, which counts as no id at all.
  const Answer answer = start(" \t\n");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "GitHub sign-in is not configured in this build");
  EXPECT_TRUE(github.requests().empty());
}

TEST_F(DeviceFlowTest, StartSendsTheTrimmedClientAndScopeAsAForm) {
  github.script_device_grant({FakeGithub::DeviceGrant::Pending});
  const Answer answer = start("  Iv1.test \n");
  ASSERT_TRUE(answer.ok) << answer.value;
  // The answer is compared as text, so the order of its members is checked along with their
  // values.
  EXPECT_EQ(dump_compact(answer.value), R"({"device_code":"device-code-1","user_code":"WDJB-MJHT","verification_uri":")" +
                              github.web("login/device") + R"(","interval":5,"expires_in":900})");
  const auto sent = github.requests_to(FakeGithub::kDeviceCodePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // The blanks and the line break around the id passed in are gone before the form is encoded;
  // otherwise they would show up here as escapes.
  EXPECT_EQ(sent[0].body, "client_id=Iv1.test&scope=repo");
  EXPECT_EQ(sent[0].header("Accept"), "application/json");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sent[0].header("User-Agent"), "Zelt");
}

TEST_F(DeviceFlowTest, IntervalAndExpiryFollowGithubWithinTheirBounds) {
  struct Case {
    std::string members;  // after the three texts
    std::uint64_t interval;
    std::uint64_t expires_in;
  };
  // The interval has a floor of 5: 0 and 3 are raised to 5, while 7 is kept. A missing, fractional
  // or negative interval also gives 5. An expiry of 600 is passed on, but a missing one or 1.5
  // gives 900.
  const Case cases[] = {
      {R"("interval":0,"expires_in":600)", 5, 600}, {R"("interval":3,"expires_in":600)", 5, 600},
      {R"("interval":5,"expires_in":600)", 5, 600}, {R"("interval":7,"expires_in":600)", 7, 600},
      {R"("expires_in":600)", 5, 600},               {R"("interval":5.5,"expires_in":600)", 5, 600},
      {R"("interval":-1,"expires_in":600)", 5, 600}, {R"("interval":7)", 7, 900},
      {R"("interval":7,"expires_in":1.5)", 7, 900},
  };
  for (const auto& c : cases) {
    // Each round serves a new body on the same path, so start() has to be called after it and not
    // before the loop.
    github.server().serve(FakeGithub::kDeviceCodePath,
                          R"({"device_code":"d","user_code":"u","verification_uri":"v",)" + c.members + "}");
    const Answer answer = start();
    ASSERT_TRUE(answer.ok) << c.members << ": " << answer.value;
    const Json result = answer.value;
    EXPECT_EQ(result["interval"], c.interval) << c.members;
    EXPECT_EQ(result["expires_in"], c.expires_in) << c.members;
  }
}

TEST_F(DeviceFlowTest, StartRefusalsNameWhatGithubSaid) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  // A description wins over the bare error code, and a body with neither gives "unknown error",
  // also when a text is missing or is a number. The HTTP status is judged before the body: the 404
  // carries three good texts and is still refused, and "down" is not JSON but is reported as HTTP
  // 503.
  const Case cases[] = {
      {200, R"({"error":"unauthorized_client"})", "GitHub did not start the sign-in: unauthorized_client"},
      {200, R"({"error":"unauthorized_client","error_description":"The client is not allowed."})",
       "GitHub did not start the sign-in: The client is not allowed."},
      {200, R"({"device_code":"d","user_code":"u"})", "GitHub did not start the sign-in: unknown error"},
      {200, R"({"device_code":"d","user_code":"u","verification_uri":4})",
       "GitHub did not start the sign-in: unknown error"},
      {200, R"(["device_code"])", "GitHub did not start the sign-in: unknown error"},
      {404, R"({"device_code":"d","user_code":"u","verification_uri":"v"})",
       "GitHub refused the sign-in request (HTTP 404)"},
      {503, "down", "GitHub refused the sign-in request (HTTP 503)"},
  };
  for (const auto& c : cases) {
    github.server().serve(FakeGithub::kDeviceCodePath, c.body, c.status);
    const Answer answer = start();
    ASSERT_FALSE(answer.ok) << c.body;
    EXPECT_EQ(answer.value, c.error) << c.body;
  }
  // Status 200 passes the status check, so this body fails at the JSON parsing instead. Only the
  // start of the message is compared, which leaves the wording of the parse error free.
  github.server().serve(FakeGithub::kDeviceCodePath, "<html>", 200, "text/html");
  const Answer unreadable = start();
  EXPECT_FALSE(unreadable.ok);
  EXPECT_TRUE(unreadable.value.get<std::string>().starts_with("GitHub answered unreadably: ")) << unreadable.value;
}

TEST_F(DeviceFlowTest, EveryOutcomeGithubReportsIsAnAnswerAndLeavesNothingPending) {
  struct Case {
    int status;
    std::string body;
    std::string answer;
  };
  // Unlike start, a poll reads the body whatever the HTTP status is: the 400 still means pending,
  // and the 500 with a list becomes an "error" answer. An empty access_token counts as none, so
  // the error beside it decides, and an empty description falls back to the general message.
  const Case cases[] = {
      {400, R"({"error":"authorization_pending"})",
       R"({"status":"pending","login":null,"message":")" + std::string(kWaiting) + R"("})"},
      {200, R"({"error":"slow_down","interval":10})",
       R"({"status":"slow_down","login":null,"message":")" + std::string(kWaiting) + R"("})"},
      {200, R"({"error":"expired_token"})", R"({"status":"expired","login":null,"message":"The code expired. Start again."})"},
      {200, R"({"error":"access_denied"})",
       R"({"status":"denied","login":null,"message":"You cancelled the sign-in on GitHub."})"},
      {200, R"({"error":"incorrect_client_credentials","error_description":""})",
       R"({"status":"error","login":null,"message":"GitHub reported an error during sign-in."})"},
      {200, R"({"error":"device_flow_disabled","error_description":"Device flow is off for this app."})",
       R"({"status":"error","login":null,"message":"Device flow is off for this app."})"},
      {200, R"({"access_token":"","error":"authorization_pending"})",
       R"({"status":"pending","login":null,"message":")" + std::string(kWaiting) + R"("})"},
      {200, R"({})", R"({"status":"error","login":null,"message":"GitHub reported an error during sign-in."})"},
      {500, R"([1,2])", R"({"status":"error","login":null,"message":"GitHub reported an error during sign-in."})"},
  };
  for (const auto& c : cases) {
    github.server().serve(FakeGithub::kTokenPath, c.body, c.status);
    const Answer answer = poll();
    ASSERT_TRUE(answer.ok) << c.body << ": " << answer.value;
    EXPECT_EQ(dump_compact(answer.value), c.answer) << c.body;
    EXPECT_FALSE(pending()) << c.body;
  }
  // The account is looked up with a token, and none of these answers held one.
  EXPECT_TRUE(github.requests_to("/user").empty());
}

TEST_F(DeviceFlowTest, APollSendsTheDeviceGrantAsAForm) {
  github.script_device_grant({FakeGithub::DeviceGrant::Pending});
  // Blanks around both values are trimmed, but the one inside the code belongs to it and is sent
  // as "+", giving "dc+1".
  ASSERT_TRUE(poll(" Iv1.test ", " dc 1 ").ok);
  const auto sent = github.token_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body,
            "client_id=Iv1.test&device_code=dc+1&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code");
  EXPECT_EQ(sent[0].header("Accept"), "application/json");
}

TEST_F(DeviceFlowTest, AConfirmedCodeBecomesThePendingSignInOnlyInMemory) {
  using Grant = FakeGithub::DeviceGrant;
  // Each poll uses up the next scripted grant, so the three polls below must run in this order to
  // meet the token on the third.
  github.script_device_grant({Grant::Pending, Grant::SlowDown, Grant::Ok}, "gho_confirmed");
  github.sign_in_as("octo-cat");
  EXPECT_EQ(poll().value["status"], "pending");
  EXPECT_EQ(poll().value["status"], "slow_down");
  const Answer ok = poll();
  ASSERT_TRUE(ok.ok) << ok.value;
  EXPECT_EQ(dump_compact(ok.value), R"({"status":"ok","login":"octo-cat","message":"Signed in as octo-cat"})");
  const auto p = pending();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->login, "octo-cat");
  EXPECT_EQ(p->sign_in.token, "gho_confirmed");
  // Confirming the code must not touch the keychain; storing the token is left to the separate
  // keep command.
  EXPECT_TRUE(tc.secrets->entries().empty());
  const auto user = github.requests_to("/user");
  // Three polls but one lookup: the pending and slow_down rounds had no token to ask with.
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].header("Authorization"), "Bearer gho_confirmed");
  EXPECT_EQ(user[0].header("Accept"), "application/vnd.github+json");
}

TEST_F(DeviceFlowTest, ATokenTogetherWithAnErrorCountsAsASuccessAndKeepsItsRenewal) {
  // The token decides even though the error says slow_down; reading the error first would turn
  // this into another waiting round and lose the token.
  github.server().serve(FakeGithub::kTokenPath, R"({"access_token":"ghu_both","error":"slow_down",)"
                                                R"("refresh_token":"ghr_both","expires_in":28800})");
  github.sign_in_as("octo-cat");
  const Answer answer = poll();
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["status"], "ok");
  const auto p = pending();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sign_in.token, "ghu_both");
  EXPECT_EQ(p->sign_in.refresh_token, "ghr_both");
  // GitHub's answer has no client id, so this one comes from the poll's own argument and is kept
  // beside the refresh token.
  EXPECT_EQ(p->sign_in.client_id, "Iv1.test");
  // Only its presence is checked, because the moment is worked out from the 28800 seconds and the
  // time of the poll.
  EXPECT_TRUE(p->sign_in.expires_at);
}

TEST_F(DeviceFlowTest, AnAccountWithoutALoginIsRefusedAndThePendingSignInStays) {
  github.script_device_grant({FakeGithub::DeviceGrant::Ok}, "gho_first");
  github.sign_in_as("first");
  ASSERT_TRUE(poll().ok);
  // This one grant has to serve all four polls below: each needs a token to get as far as "/user",
  // where the failure is meant to happen.
  github.script_device_grant({FakeGithub::DeviceGrant::Ok}, "gho_second");
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  // A missing, empty or non-text login all end in the same refusal, and the 401 is not reported
  // differently.
  const Case cases[] = {
      {200, R"({"id":1})", "GitHub did not return the account name"},
      {200, R"({"login":""})", "GitHub did not return the account name"},
      {401, R"({"login":7})", "GitHub did not return the account name"},
  };
  for (const auto& c : cases) {
    github.server().serve("/user", c.body, c.status);
    const Answer answer = poll();
    ASSERT_FALSE(answer.ok) << c.body;
    EXPECT_EQ(answer.value, c.error) << c.body;
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->login, "first");
    // Both halves are checked, since the login "first" beside the token "gho_second" would be a
    // sign-in mixed from two accounts.
    EXPECT_EQ(pending()->sign_in.token, "gho_first");
  }
  github.server().serve("/user", "<html>", 200, "text/html");
  EXPECT_TRUE(poll().value.get<std::string>().starts_with("GitHub answered unreadably: "));
  EXPECT_EQ(pending()->login, "first");
}

}  // namespace
}  // namespace zelt::git_sync
