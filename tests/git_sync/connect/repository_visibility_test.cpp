#include "git_sync/connect/repository_visibility.h"

#include <gtest/gtest.h>

#include "support/fake_github.h"
#include "support/fake_gitlab.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

using Verdict = VisibilityAnswer::Verdict;

class VisibilityTest : public ::testing::Test {
 protected:
  AppConfig config() {
    AppConfig c = github.config();
    c.hosts.gitlab = gitlab.base();
    return c;
  }
  testing::FakeGithub github;
  testing::FakeGitlab gitlab;
};

TEST_F(VisibilityTest, GithubAnswersByItsPrivateMember) {
  testing::TestCore t(config());
  const std::string remote = github.web("me/notes.git");
  struct Case {
    testing::TestHttpAnswer answer;
    VisibilityAnswer expected;
  };
  const Case cases[] = {
      {{.body = R"({"private":true})"}, {Verdict::Private, "GitHub confirms the repository is private."}},
      {{.body = R"({"private":false})"},
       {Verdict::Public, "This GitHub repository is public. Make it private, then connect."}},
      {{.body = R"({"private":"yes"})"},
       {Verdict::Unknown, "GitHub did not say whether the repository is private."}},
      {{.status = 404, .body = R"({"message":"Not Found"})"},
       {Verdict::Unknown, "The host did not confirm the repository's visibility (HTTP 404). Make sure it is private."}},
      {{.body = "<html>"},
       {Verdict::Unknown, "The host's answer was unreadable. Make sure the repository is private."}},
  };
  for (const auto& c : cases) {
    github.server().serve("/repos/me/notes", c.answer);
    EXPECT_EQ(check_repository_visibility(*t, remote, std::string(" ghp_typed\n")), c.expected) << c.answer.body;
  }
  const auto asked = github.server().requests();
  ASSERT_EQ(asked.size(), std::size(cases));
  EXPECT_EQ(asked[0].header("authorization"), "Bearer ghp_typed");
  EXPECT_EQ(asked[0].header("accept"), "application/json");
  EXPECT_EQ(asked[0].header("user-agent"), "Zelt");

  check_repository_visibility(*t, remote, std::string("  "));
  EXPECT_EQ(github.server().requests().back().header("authorization"), std::nullopt);
}

TEST_F(VisibilityTest, OtherHostsAreAskedAsGitlabWithoutFollowingRedirects) {
  testing::TestCore t(config());
  const std::string remote = gitlab.base() + "/group/sub/notes.git";
  const std::string target = testing::FakeGitlab::project_target("group/sub/notes");
  EXPECT_EQ(target, "/api/v4/projects/group%2Fsub%2Fnotes");
  struct Case {
    testing::TestHttpAnswer answer;
    VisibilityAnswer expected;
  };
  const Case cases[] = {
      {{.body = R"({"visibility":"public"})"},
       {Verdict::Public, "This GitLab repository is public. Make it private, then connect."}},
      {{.body = R"({"visibility":"internal"})"}, {Verdict::Private, "GitLab confirms the repository is not public."}},
      {{.body = R"({"visibility":"private"})"}, {Verdict::Private, "GitLab confirms the repository is not public."}},
      {{.body = R"({"visibility":"Private"})"},
       {Verdict::Unknown, "The host did not say whether the repository is private."}},
      {{.status = 302, .headers = {{"Location", github.web("elsewhere")}}},
       {Verdict::Unknown, "The host did not confirm the repository's visibility (HTTP 302). Make sure it is private."}},
  };
  for (const auto& c : cases) {
    gitlab.answer("GET", target, c.answer);
    EXPECT_EQ(check_repository_visibility(*t, remote, std::string("glpat-typed")), c.expected) << c.answer.body;
  }
  EXPECT_TRUE(github.server().requests().empty());  // the redirect was not followed
  const auto asked = gitlab.requests();
  ASSERT_EQ(asked.size(), std::size(cases));
  EXPECT_EQ(asked[0].header("private-token"), "glpat-typed");
}

TEST_F(VisibilityTest, NoUsableAddressOrNoAnswerLeavesItUnknown) {
  testing::TestCore t(config());
  EXPECT_EQ(check_repository_visibility(*t, gitlab.base() + "/notes", std::nullopt),
            (VisibilityAnswer{Verdict::Unknown, "Could not read an owner and repository name from the URL."}));
  gitlab.hang_up("GET", testing::FakeGitlab::project_target("team/notes"));
  const auto hung = check_repository_visibility(*t, gitlab.base() + "/team/notes", std::nullopt);
  EXPECT_EQ(hung.verdict, Verdict::Unknown);
  EXPECT_EQ(hung.sentence.rfind("Could not confirm the repository's visibility (", 0), 0u) << hung.sentence;
  EXPECT_TRUE(hung.sentence.ends_with("). Make sure it is private.")) << hung.sentence;
}

}  // namespace
}  // namespace zelt::git_sync
