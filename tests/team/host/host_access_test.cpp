/*
 * Runs check_my_host_access against the two fake hosts and pins down what it asks, in which order,
 * with which headers, and what it makes of the answers. A test first serves a team on a fake, then
 * calls the check, then compares the result and the recorded requests. The result is either a
 * login with an optional role or a HostCheckFailure, and "no role" is a success, not a failure.
 * The request logs keep growing within a test, so a test that calls the check in a loop counts by
 * difference.
 */
#include "git_sync/host/host_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/host/host_fakes_fixture.h"

namespace zelt::team {
namespace {

using testing::kHostToken;
using testing::TestHttpAnswer;

struct HostAccessTest : testing::HostFakesFixture {
  std::string github_host() { return github.server().origin().substr(8); }
};

// The order is forced by the data: the login in the permission path comes from the answer to
// /user. "maintain" counts as Owner, just as "admin" does.
TEST_F(HostAccessTest, GithubAsksWhoThenTheRepositoryThenThePermission) {
  github.serve_team("ada", "notes", "ada", "maintain", {});
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, github_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"ada", git_sync::HostRole::Owner}));
  EXPECT_EQ(github_targets(),
            (std::vector<std::string>{"/user", "/repos/ada/notes", "/repos/ada/notes/collaborators/ada/permission"}));
  // Looks at every request, not just the last, so a step that forgot the token or a header would
  // show.
  for (const auto& r : github.server().requests()) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kHostToken);
    EXPECT_EQ(r.header("Accept"), "application/vnd.github+json");
    EXPECT_EQ(r.header("User-Agent"), "Zelt");
  }
}

// The 7 at the end of the members path is the numeric id from the user answer, not the user name.
// The project path travels as one segment, so its slash becomes %2F. Access level 30 gives Member.
TEST_F(HostAccessTest, GitlabAsksWhoThenTheProjectThenTheMembership) {
  gitlab.serve_team("group/notes", "ada", 30, {});
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, gitlab_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"ada", git_sync::HostRole::Member}));
  EXPECT_EQ(gitlab_targets(), (std::vector<std::string>{"/api/v4/user", "/api/v4/projects/group%2Fnotes",
                                                        "/api/v4/projects/group%2Fnotes/members/all/7"}));
  for (const auto& r : gitlab.requests()) {
    EXPECT_EQ(r.header("PRIVATE-TOKEN"), kHostToken);
    EXPECT_EQ(r.header("Accept"), "application/json");
    // nullopt means the header is absent: the GitLab token travels in PRIVATE-TOKEN alone.
    EXPECT_EQ(r.header("Authorization"), std::nullopt);
  }
}

// An empty role name and a missing level make the fakes answer "not found" for the account itself.
// Elsewhere a 404 folds into no access, but at this last step it is an answer: the login is known
// and the role is nullopt.
TEST_F(HostAccessTest, NotFoundOnTheOwnLookupIsNoRoleWithTheLogin) {
  github.serve_team("ada", "notes", "ada", "", {});
  gitlab.serve_team("group/notes", "ada", std::nullopt, {});
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, github_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"ada", std::nullopt}));
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, gitlab_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"ada", std::nullopt}));
}

TEST_F(HostAccessTest, RolesTheAccountCannotUseAreNoRole) {
  github.serve_team("ada", "notes", "ada", "security-reviewer", {});
  gitlab.serve_team("group/notes", "ada", 30, {});
  // Replaces the membership of user 7 with the text "30". The number 30 would give Member, so the
  // missing role comes from the JSON type alone.
  gitlab.serve_membership("group/notes", 7, Json("30"));
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, github_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"ada", std::nullopt}));
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, gitlab_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"ada", std::nullopt}));
}

TEST_F(HostAccessTest, EachStepStopsTheCheckWithItsFailure) {
  const std::string gh = github_host();
  struct Case {
    std::string what;
    std::string path;
    TestHttpAnswer answer;
    std::string sentence;
    // Requests sent up to and including the failing one: 1 for the user, 2 for the repository, 3
    // for the permission. A higher count would mean the check went on after a failure.
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"403 on the repository", "/repos/ada/notes", TestHttpAnswer{.status = 403, .body = "{}"},
       "Could not open ada/notes on " + gh +
           " (no access). Ask your administrator for access to this project, then try again.",
       2},
      {"401 on the user", "/user", TestHttpAnswer{.status = 401, .body = "{}"},
       "Needs your sign-in: " + gh + " no longer accepts the stored one.", 1},
      {"a user without login", "/user", TestHttpAnswer{.body = R"({"id":1})"}, gh + " answered 200.", 1},
      {"a user with an empty login", "/user", TestHttpAnswer{.body = R"({"login":""})"}, gh + " answered 200.", 1},
      {"a user that is not JSON", "/user", TestHttpAnswer{.body = "<html>", .content_type = "text/html"},
       gh + " answered 200.", 1},
      {"500 on the permission", "/repos/ada/notes/collaborators/ada/permission",
       TestHttpAnswer{.status = 500, .body = "oops"}, gh + " answered 500.", 3},
  };
  for (const auto& c : cases) {
    // Serving the team again undoes the answer the previous case put in place, so it must come
    // before serve(). Without it the 403 on the repository from the first case would still stand
    // when the last case needs to reach the permission.
    github.serve_team("ada", "notes", "ada", "write", {});
    github.server().serve(c.path, c.answer);
    const auto before = github.server().requests().size();
    auto result = git_sync::check_my_host_access(*t.core, github_target(), kHostToken);
    // Has to be an ASSERT: std::get below throws when the variant holds the other type.
    ASSERT_TRUE(std::holds_alternative<git_sync::HostCheckFailure>(result)) << c.what;
    EXPECT_EQ(git_sync::describe_host_failure(std::get<git_sync::HostCheckFailure>(result)), c.sentence) << c.what;
    EXPECT_EQ(github.server().requests().size() - before, c.requests) << c.what;
  }
}

// The id becomes part of the members path, so only a non-negative JSON integer will do. Text, a
// negative number, 7.0 and a missing id all end as "other" with status 200, since the host did
// answer, only not usefully.
TEST_F(HostAccessTest, AGitlabUserWithoutANumericIdIsOther) {
  for (const char* user : {R"({"id":"7","username":"ada"})", R"({"id":-7,"username":"ada"})",
                           R"({"id":7.0,"username":"ada"})", R"({"username":"ada"})"}) {
    gitlab.serve_team("group/notes", "ada", 40, {});
    gitlab.answer("GET", testing::FakeGitlab::kUser, TestHttpAnswer{.body = user});
    EXPECT_EQ(git_sync::check_my_host_access(*t.core, gitlab_target(), kHostToken),
              git_sync::HostAccessResult(git_sync::HostCheckFailure::other(gitlab_target(), 200)))
        << user;
  }
  // A missing user name is no failure: GitLab's login may stay empty.
  gitlab.answer("GET", testing::FakeGitlab::kUser, TestHttpAnswer{.body = R"({"id":7})"});
  // The id is enough to find the membership, and level 40 from the last round of the loop is still
  // served, hence Owner with an empty login.
  EXPECT_EQ(git_sync::check_my_host_access(*t.core, gitlab_target(), kHostToken),
            git_sync::HostAccessResult(git_sync::HostAccess{"", git_sync::HostRole::Owner}));
}

// The login is text chosen by the host. Put into the path as it is, "../../admin?x=1" would lead
// to another path and start a query. Slash, question mark and equals sign are encoded while the
// dots stay, so it remains one segment between "collaborators" and "permission".
TEST_F(HostAccessTest, TheLoginFromTheHostIsOneEncodedPathSegment) {
  github.serve_team("ada", "notes", "ada", "write", {});
  github.sign_in_as("../../admin?x=1");
  git_sync::check_my_host_access(*t.core, github_target(), kHostToken);
  EXPECT_EQ(github_targets().back(), "/repos/ada/notes/collaborators/..%2F..%2Fadmin%3Fx%3D1/permission");
}

TEST_F(HostAccessTest, NoAnswerIsUnreachable) {
  testing::RefusingPort refusing;
  std::string base = refusing.url("");
  // Turns the leading "http" into "https". The target is built by hand here, and base.substr(8)
  // below then leaves the host and port that the failure must carry.
  base.replace(0, 4, "https");
  const git_sync::HostTarget target = git_sync::GitlabHostTarget{base, "group/notes"};
  auto result = git_sync::check_my_host_access(*t.core, target, kHostToken);
  ASSERT_TRUE(std::holds_alternative<git_sync::HostCheckFailure>(result));
  EXPECT_EQ(std::get<git_sync::HostCheckFailure>(result).kind, git_sync::HostCheckFailure::Kind::Unreachable);
  EXPECT_EQ(std::get<git_sync::HostCheckFailure>(result).host, base.substr(8));
}

}  // namespace
}  // namespace zelt::team
