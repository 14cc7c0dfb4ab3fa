/*
 * Feeds prepared host answers to the sign-in lookup and checks which of three verdicts comes back:
 * Confirmed, Rejected or Unclear. The core's hosts setting points at a fake GitHub and a fake
 * GitLab, and the remote address, or the kind given with it, decides which one is asked. The tests
 * then read the requests the fakes recorded, to see what was sent or that nothing was.
 */
#include "git_sync/space_sync/host_login.h"

#include <gtest/gtest.h>

#include "support/fake_github.h"
#include "support/fake_gitlab.h"
#include "support/http_server.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

using testing::TestHttpAnswer;

// One computer whose hosts setting names a fake GitHub and a fake public GitLab.
class HostLoginTest : public ::testing::Test {
 protected:
  testing::FakeGithub github;
  testing::FakeGitlab gitlab;
  // Built from config(), which reads both fakes, so they must stay declared above it: members are
  // initialised in declaration order.
  testing::TestCore tc{config()};

  AppConfig config() {
    AppConfig c = github.config();
    c.hosts.gitlab = gitlab.base();
    return c;
  }
  HostLoginCheck lookup(const std::string& remote, const std::string& kind = "other") {
    return lookup_host_login(*tc, remote, kind, "tok-live");
  }
};

TEST_F(HostLoginTest, GithubAnswersAreReadAsConfirmedRejectedOrUnclear) {
  struct Case {
    std::string name;
    TestHttpAnswer answer;
    HostLoginCheck check;
  };
  // A name counts only as text in a JSON object, and the status outweighs the body: the 403
  // carries a valid login and is still Unclear. Of the statuses here, 401 alone rejects.
  const Case cases[] = {
      {"a login", {.body = R"({"login":"octo","id":1})"}, HostLoginCheck::Confirmed},
      {"a username", {.body = R"({"username":"octo"})"}, HostLoginCheck::Confirmed},
      {"a login that is no text, then a username", {.body = R"({"login":5,"username":"octo"})"},
       HostLoginCheck::Confirmed},
      {"no name at all", {.body = R"({"id":1})"}, HostLoginCheck::Unclear},
      {"an array", {.body = R"([{"login":"octo"}])"}, HostLoginCheck::Unclear},
      {"no JSON", {.body = "<html>", .content_type = "text/html"}, HostLoginCheck::Unclear},
      {"401", {.status = 401, .body = R"({"message":"Bad credentials"})"}, HostLoginCheck::Rejected},
      {"403", {.status = 403, .body = R"({"login":"octo"})"}, HostLoginCheck::Unclear},
      {"500", {.status = 500, .body = "{}"}, HostLoginCheck::Unclear},
  };
  for (const auto& c : cases) {
    github.server().serve("/user", c.answer);
    EXPECT_EQ(lookup(github.web("me/notes.git")), c.check) << c.name;
  }
  const auto asked = github.server().requests().back();
  EXPECT_EQ(asked.method, "GET");
  EXPECT_EQ(asked.path, "/user");
  EXPECT_EQ(asked.header("Authorization"), "Bearer tok-live");
  EXPECT_EQ(asked.header("User-Agent"), "Zelt");
}

TEST_F(HostLoginTest, GitlabIsAskedForTheGitlabKindAndThePublicServer) {
  gitlab.accept_token("octo", {"api"});
  EXPECT_EQ(lookup(gitlab.base() + "/group/notes.git"), HostLoginCheck::Confirmed);
  gitlab.answer("GET", testing::FakeGitlab::kUser, TestHttpAnswer{.status = 401, .body = "{}"});
  EXPECT_EQ(lookup(gitlab.base() + "/group/notes.git", "gitlab"), HostLoginCheck::Rejected);
  const auto asked = gitlab.requests().back();
  EXPECT_EQ(asked.target, "/api/v4/user");
  EXPECT_EQ(asked.header("Authorization"), "Bearer tok-live");

  // A self-hosted GitLab that does not answer is unclear, not a dead sign-in.
  testing::RefusingPort nobody;
  std::string elsewhere = nobody.url("/group/notes.git");
  // The first four characters, "http", become "https": a plain http remote would be Rejected
  // without reaching the closed port.
  elsewhere.replace(0, 4, "https");
  EXPECT_EQ(lookup(elsewhere, "gitlab"), HostLoginCheck::Unclear);
}

TEST_F(HostLoginTest, AHostThatCannotBeAskedRejects) {
  const std::string cases[] = {"https://git.example.org/me/notes.git", "http://" + github.web("me").substr(8),
                               "/srv/notes.git", "https://"};
  for (const auto& remote : cases) EXPECT_EQ(lookup(remote), HostLoginCheck::Rejected) << remote;
  EXPECT_EQ(github.server().hits("/user"), 0);
}

}  // namespace
}  // namespace zelt::git_sync
