/*
 * Checks how a GitLab token is judged before it is used. The check asks first whose token it is,
 * and only a good answer leads to a second request for the token's scopes. The first request can
 * end in a refusal, a missing scope or a failure; the second can only turn a valid token into one
 * with a missing scope. The result is a kind with a text, which a separate function turns into the
 * sentence for the person. The tests count requests on a shared fake server, so the order and
 * number of calls are part of what is held fixed.
 */
#include "git_sync/gitlab/gitlab_token_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_gitlab.h"
#include "support/http_server.h"
#include "support/test_core.h"

namespace zelt::team {

// How a failed expectation shows a result.
std::ostream& operator<<(std::ostream& os, const git_sync::GitlabTokenCheck& c) {
  return os << "{kind " << static_cast<int>(c.kind) << ", text \"" << c.text << "\", needs_api " << c.needs_api << "}";
}

namespace {

using testing::FakeGitlab;
using testing::TestHttpAnswer;
using Kind = git_sync::GitlabTokenCheck::Kind;

constexpr const char* kCheckedToken = "glpat-check-0123456789";

// Defaults to the JSON type, so a case names a type only when the answer is meant to be something
// else.
TestHttpAnswer reply(int status, std::string body, std::string type = "application/json") {
  return TestHttpAnswer{.status = status, .body = std::move(body), .content_type = std::move(type)};
}

struct TokenCheckTest : ::testing::Test {
  // Must stay above the core: members are built in the order they are declared, and the core's
  // configuration is taken from this server.
  FakeGitlab gitlab;
  testing::TestCore t{gitlab.config()};

  // needs_api is true for making projects and adding people, and false for syncing alone.
  git_sync::GitlabTokenCheck check(bool needs_api) {
    return git_sync::check_gitlab_token(*t.core, gitlab.base(), kCheckedToken, needs_api);
  }
};

TEST_F(TokenCheckTest, TheUserLookupDecidesFirst) {
  const std::string server = gitlab.short_name();
  struct Case {
    std::string name;
    TestHttpAnswer user;
    bool needs_api;
    git_sync::GitlabTokenCheck result;
  };
  // A 403 splits three ways: a missing scope wherever the body names it, the server's own message
  // when it has one, and "unknown error" when the body is not JSON. The needs_api flag does not
  // alter the request; it is carried into the missing-scope result so that the right sentence can
  // be chosen. Other statuses, and a 200 without a usable username, are failures that question the
  // address and not the token.
  const std::vector<Case> cases = {
      {"401", reply(401, R"({"message":"401 Unauthorized"})"), false, git_sync::GitlabTokenCheck::not_accepted()},
      {"403 insufficient_scope", reply(403, R"({"error":"insufficient_scope"})"), true,
       git_sync::GitlabTokenCheck::missing_scope(true)},
      {"403 insufficient_scope, sync only", reply(403, R"({"error":"insufficient_scope"})"), false,
       git_sync::GitlabTokenCheck::missing_scope(false)},
      {"403 with the word in the message", reply(403, R"({"message":"403 Forbidden - insufficient_scope"})"), false,
       git_sync::GitlabTokenCheck::missing_scope(false)},
      {"403 not JSON", reply(403, "<html>Forbidden</html>", "text/html"), false,
       git_sync::GitlabTokenCheck::refused("unknown error")},
      {"403 with a message", reply(403, R"({"message":"Your account has been blocked."})"), false,
       git_sync::GitlabTokenCheck::refused("Your account has been blocked.")},
      {"500", reply(500, "oops", "text/plain"), false,
       git_sync::GitlabTokenCheck::failed(server + " answered 500. Is that a GitLab server?")},
      {"404", reply(404, R"({"message":"404 Not Found"})"), false,
       git_sync::GitlabTokenCheck::failed(server + " answered 404. Is that a GitLab server?")},
      {"200 not JSON", reply(200, "<html>Sign in</html>", "text/html"), false,
       git_sync::GitlabTokenCheck::failed(server + " answered in a way that is not GitLab's.")},
      {"200 without username", reply(200, R"({"id":1,"name":"Ada"})"), false,
       git_sync::GitlabTokenCheck::failed(server + " did not say whose token it is. Is that a GitLab server?")},
      {"200 with an empty username", reply(200, R"({"id":1,"username":""})"), false,
       git_sync::GitlabTokenCheck::failed(server + " did not say whose token it is. Is that a GitLab server?")},
      {"200 with a username that is no text", reply(200, R"({"id":1,"username":7})"), false,
       git_sync::GitlabTokenCheck::failed(server + " did not say whose token it is. Is that a GitLab server?")},
  };
  // Good scopes are on offer throughout, so a needless second request would succeed and show up
  // only in the count below.
  gitlab.answer("GET", FakeGitlab::kTokenSelf, reply(200, R"({"scopes":["api"]})"));
  for (const auto& c : cases) {
    gitlab.answer("GET", FakeGitlab::kUser, c.user);
    // The server lives through all the cases, so each one counts from where the last ended.
    const auto before = gitlab.requests().size();
    EXPECT_EQ(check(c.needs_api), c.result) << c.name;
    // Without a good user lookup the scopes are never asked for.
    EXPECT_EQ(gitlab.requests().size() - before, 1u) << c.name;
  }
}

TEST_F(TokenCheckTest, TheScopesDecideWhenTheServerTellsThem) {
  struct Case {
    std::string name;
    std::optional<TestHttpAnswer> scopes;  // none: the connection closes without an answer
    bool needs_api;
    git_sync::GitlabTokenCheck result;
  };
  // A valid result carries the username from the first request, and the scopes answer adds nothing
  // to it.
  const auto valid = git_sync::GitlabTokenCheck::valid("ada");
  // Syncing needs both read_user and write_repository, and api covers them; managing needs api
  // itself. The list ["read_user",7,"read_api"] is read past its number and then fails for want of
  // write_repository. An empty list is a clear answer and counts as missing. No answer, a 404, a
  // body that is not JSON or scopes given as a plain text tell nothing, so the token stays valid
  // on the strength of the user lookup.
  const std::vector<Case> cases = {
      {"read_user and write_repository for syncing", reply(200, R"({"scopes":["read_user","write_repository"]})"),
       false, valid},
      {"read_user and write_repository for managing", reply(200, R"({"scopes":["read_user","write_repository"]})"),
       true, git_sync::GitlabTokenCheck::missing_scope(true)},
      {"api for managing", reply(200, R"({"scopes":["api"]})"), true, valid},
      {"api for syncing", reply(200, R"({"scopes":["api"]})"), false, valid},
      {"read_user only", reply(200, R"({"scopes":["read_user",7,"read_api"]})"), false,
       git_sync::GitlabTokenCheck::missing_scope(false)},
      {"no scopes at all", reply(200, R"({"scopes":[]})"), true, git_sync::GitlabTokenCheck::missing_scope(true)},
      {"no answer", std::nullopt, true, valid},
      {"404", reply(404, R"({"message":"404 Not Found"})"), true, valid},
      {"not JSON", reply(200, "scopes: api", "text/plain"), true, valid},
      {"no scopes list", reply(200, R"({"scopes":"api"})"), true, valid},
  };
  // The first request succeeds in every case, so only the scopes can change the result.
  gitlab.answer("GET", FakeGitlab::kUser, reply(200, R"({"id":1,"username":"ada"})"));
  for (const auto& c : cases) {
    // Each turn replaces what the previous case arranged for the same route.
    if (c.scopes)
      gitlab.answer("GET", FakeGitlab::kTokenSelf, *c.scopes);
    else
      gitlab.hang_up("GET", FakeGitlab::kTokenSelf);
    const auto before = gitlab.requests().size();
    EXPECT_EQ(check(c.needs_api), c.result) << c.name;
    // Exactly two, so a scopes request that got no answer is not tried again.
    EXPECT_EQ(gitlab.requests().size() - before, 2u) << c.name;
  }
}

TEST_F(TokenCheckTest, EveryRequestCarriesTheTokenAndTheGitlabHeaders) {
  // Arranges both answers at once: the user lookup and the scopes.
  gitlab.accept_token("ada", {"api"});
  ASSERT_EQ(check(false), git_sync::GitlabTokenCheck::valid("ada"));
  auto requests = gitlab.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/api/v4/user");
  EXPECT_EQ(requests[1].target, "/api/v4/personal_access_tokens/self");
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.header("PRIVATE-TOKEN"), kCheckedToken);
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("User-Agent"), "Zelt");
    // The token travels in PRIVATE-TOKEN alone and must not be repeated as an Authorization
    // header.
    EXPECT_EQ(r.header("Authorization"), std::nullopt);
  }
}

TEST_F(TokenCheckTest, ARedirectIsNeverFollowed) {
  testing::TestHttpServer elsewhere(testing::TestHttpServer::Options{.https = true});
  // This server would answer with a good username, so following the redirect would look like
  // success and would hand the token to another host.
  elsewhere.serve("/api/v4/user", R"({"username":"mallory"})");
  gitlab.answer("GET", FakeGitlab::kUser,
                TestHttpAnswer{.status = 302, .content_type = "text/plain",
                               .headers = {{"Location", elsewhere.url("/api/v4/user")}}});
  EXPECT_EQ(check(false), git_sync::GitlabTokenCheck::failed(gitlab.short_name() +
                                                   " sent Zelt somewhere else. Is that the GitLab server's address?"));
  EXPECT_TRUE(elsewhere.requests().empty());
  // The redirect ends the check, so the scopes are not asked for either.
  EXPECT_EQ(gitlab.requests().size(), 1u);
}

TEST_F(TokenCheckTest, AServerThatDoesNotAnswer) {
  testing::RefusingPort port;
  // The port hands out an http address while the check is given an https one, so the first 7
  // characters are cut and the scheme is put back as https.
  const std::string base = "https://" + port.url("").substr(std::string("http://").size());
  auto result = git_sync::check_gitlab_token(*t.core, base, kCheckedToken, false);
  EXPECT_EQ(result.kind, Kind::Failed);
  EXPECT_EQ(result.text.rfind("Could not reach " + base.substr(8) + ": ", 0), 0u) << result.text;
}

TEST_F(TokenCheckTest, AServersMessageNeverCarriesTheTokenBack) {
  // Echoes the received token inside the error message, as a server might. The expected text has
  // an ellipsis in its place, so the message can be shown without showing the token.
  gitlab.handle("GET", FakeGitlab::kUser, [](const testing::RecordedRequest& r) {
    return reply(403, R"({"message":"token )" + r.header("PRIVATE-TOKEN").value_or("") + R"( is blocked"})");
  });
  EXPECT_EQ(check(false), git_sync::GitlabTokenCheck::refused("token \u2026 is blocked"));
}

TEST(TokenProblemTest, EveryResultButValidHasItsSentence) {
  const std::string base = "https://gitlab.example.com:8443";
  // Only a refusal gets the server's name put in front of its text; a failure already holds a full
  // sentence and passes unchanged. The name is the base without its scheme but with its port. A
  // valid token gives an empty text, which means there is no problem to report.
  const std::vector<std::pair<git_sync::GitlabTokenCheck, std::string>> cases = {
      {git_sync::GitlabTokenCheck::not_accepted(),
       "gitlab.example.com:8443 did not accept that token. Check it was copied whole and has not expired."},
      {git_sync::GitlabTokenCheck::missing_scope(true),
       "Making a project or adding people on GitLab needs a token with the api scope. The \"Create one on GitLab\" "
       "link makes one with it ticked."},
      {git_sync::GitlabTokenCheck::missing_scope(false),
       "That token cannot send to the team's project: it needs the read_user and write_repository scopes. The "
       "\"Create one on GitLab\" link makes one with them ticked."},
      {git_sync::GitlabTokenCheck::refused("Your account has been blocked."),
       "gitlab.example.com:8443 refused that token: Your account has been blocked."},
      {git_sync::GitlabTokenCheck::failed("Could not reach gitlab.example.com:8443: timeout"),
       "Could not reach gitlab.example.com:8443: timeout"},
      {git_sync::GitlabTokenCheck::valid("ada"), ""},
  };
  for (const auto& [check, sentence] : cases) EXPECT_EQ(git_sync::describe_gitlab_token_problem(check, base), sentence);
}

}  // namespace
}  // namespace zelt::team
