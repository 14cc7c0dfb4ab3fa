/*
 * Tests list_host_members, which first checks the account's own access and then reads the member
 * pages of a project. A failed access check comes back as a sentence, while a failed page comes
 * back inside the listing, next to the login and role already known. The tests cover filtering,
 * sorting, duplicates, the end of paging and where the token may travel. The helpers listing() and
 * people() unwrap the nested variants, and page_requests() from the fixture counts the page
 * requests on both fakes.
 */
#include "team/host/host_members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/http_server.h"
#include "team/host/host_fakes_fixture.h"

namespace zelt::team {
namespace {

using testing::FakeGithub;
using testing::FakeGitlab;
using testing::kHostToken;
using testing::TestHttpAnswer;
using People = std::vector<HostMember>;

struct HostMembersTest : testing::HostFakesFixture {
  // Uses EXPECT and an empty fallback because ASSERT cannot be used in a function that returns a
  // value. On failure the sentence is printed, and the early return keeps std::get from throwing.
  HostMemberListing listing(const git_sync::HostTarget& target) {
    auto answer = list_host_members(*t.core, target, kHostToken);
    EXPECT_TRUE(std::holds_alternative<HostMemberListing>(answer))
        << (std::holds_alternative<std::string>(answer) ? std::get<std::string>(answer) : "");
    if (!std::holds_alternative<HostMemberListing>(answer)) return {};
    return std::get<HostMemberListing>(std::move(answer));
  }
  // Goes one level deeper: members holds either the people or a failure. An unexpected failure is
  // reported and yields an empty list.
  People people(const git_sync::HostTarget& target) {
    auto l = listing(target);
    EXPECT_TRUE(std::holds_alternative<People>(l.members));
    return std::holds_alternative<People>(l.members) ? std::get<People>(l.members) : People{};
  }
};

// Six entries are served besides the account, and three drop out: a custom role, an empty login
// and an entry that is no object. Bob's blank name falls back to the login, while " Cy " keeps its
// spaces, so names are tested for blankness but not trimmed. The result is sorted by login and
// includes the account itself.
TEST_F(HostMembersTest, GithubListsSortedPeopleWithTheAccountsOwnRole) {
  github.serve_team("ada", "notes", "ada", "admin",
                    {FakeGithub::collaborator("zoe", "Zoe", "write"), FakeGithub::collaborator("bob", "  ", "read"),
                     FakeGithub::collaborator("custom", "C", "security-reviewer"),
                     FakeGithub::collaborator("", "No login", "write"),
                     Json{{"login", "cy"}, {"name", " Cy "}, {"role_name", "triage"}}, Json("not an object")});
  const HostMemberListing l = listing(github_target());
  EXPECT_EQ(l.my_login, "ada");
  EXPECT_EQ(l.my_role, git_sync::HostRole::Owner);
  EXPECT_EQ(std::get<People>(l.members), (People{{"ada", "ada", git_sync::HostRole::Owner},
                                                 {"bob", "bob", git_sync::HostRole::Reader},
                                                 {"cy", " Cy ", git_sync::HostRole::Reader},
                                                 {"zoe", "Zoe", git_sync::HostRole::Member}}));
  EXPECT_EQ(github_targets().back(), "/repos/ada/notes/collaborators?per_page=100&page=1");
}

// Level 0 grants no role, and "30" as text and 30.0 are not integers, so guest, text and float are
// left out. One odd entry does not fail the whole listing.
TEST_F(HostMembersTest, GitlabListsSortedPeopleWithTheAccountsOwnRole) {
  gitlab.serve_team("group/notes", "ada", 50,
                    {FakeGitlab::member("zoe", "Zoe", 30), FakeGitlab::member("bob", "Bob", 20),
                     FakeGitlab::member("guest", "Guest", 0), FakeGitlab::member("text", "Text", "30"),
                     FakeGitlab::member("float", "Float", 30.0)});
  const HostMemberListing l = listing(gitlab_target());
  EXPECT_EQ(l.my_login, "ada");
  EXPECT_EQ(l.my_role, git_sync::HostRole::Owner);
  EXPECT_EQ(std::get<People>(l.members), (People{{"ada", "ada", git_sync::HostRole::Owner},
                                                 {"bob", "Bob", git_sync::HostRole::Reader},
                                                 {"zoe", "Zoe", git_sync::HostRole::Member}}));
  EXPECT_EQ(gitlab_targets().back(), "/api/v4/projects/group%2Fnotes/members/all?per_page=100&page=1");
}

// GitLab paging goes on while a next page is announced, GitHub paging while a page is full. So 100
// GitHub entries need a second, empty page and 99 do not. Both stop after ten pages of 100: of
// 1,050 GitLab members only 1,000 are listed, although an eleventh page is announced.
TEST_F(HostMembersTest, PagesEndByEachHostsRuleAndNeverPastTen) {
  struct Case {
    std::string what;
    bool on_gitlab;
    int others;  // besides the account itself
    FakeGitlab::NextPage next;
    int pages;
    // People in the result, with the account counted: 149 others make 150 on two pages.
    std::size_t listed;
  };
  const std::vector<Case> cases = {
      {"GitLab, more than 1,000 and a next page always announced", true, 1049, FakeGitlab::NextPage::Always, 10, 1000},
      {"GitLab, an empty x-next-page on the second page", true, 149, FakeGitlab::NextPage::AsGitlab, 2, 150},
      {"GitLab, one page", true, 0, FakeGitlab::NextPage::AsGitlab, 1, 1},
      {"GitHub, exactly 100: a second, empty page", false, 99, {}, 2, 100},
      {"GitHub, 99: one page", false, 98, {}, 1, 99},
      {"GitHub, 1,500: ten pages", false, 1499, {}, 10, 1000},
  };
  for (const auto& c : cases) {
    // The fakes keep their logs from case to case, so only the growth belongs to this one.
    const auto before = page_requests();
    std::size_t listed = 0;
    if (c.on_gitlab) {
      gitlab.serve_team("group/notes", "ada", 30, FakeGitlab::generated_members(c.others), c.next);
      listed = people(gitlab_target()).size();
    } else {
      github.serve_team("ada", "notes", "ada", "write", FakeGithub::generated_collaborators(c.others));
      listed = people(github_target()).size();
    }
    EXPECT_EQ(page_requests() - before, c.pages) << c.what;
    EXPECT_EQ(listed, c.listed) << c.what;
  }
}

// 99 entries with an unusable role plus the account fill page 1, yet only one person is listed.
// Fullness must be judged by the entries received: judged by those kept, 1 of 100, reading would
// stop early and lose people on later pages.
TEST_F(HostMembersTest, SkippedEntriesStillCountTowardsAFullGithubPage) {
  std::vector<Json> others;
  for (int i = 0; i < 99; ++i) others.push_back(FakeGithub::collaborator("x" + std::to_string(i), "", "custom"));
  github.serve_team("ada", "notes", "ada", "write", others);
  EXPECT_EQ(people(github_target()).size(), 1u);
  EXPECT_EQ(page_requests(), 2);
}

TEST_F(HostMembersTest, TheFirstOfEqualLoginsStaysAndLetterCaseCounts) {
  gitlab.serve_team("group/notes", "Ada", 40, {});
  // 97 generated people and the next three entries fill page 1, which pushes the second "dup" onto
  // page 2. This shows that duplicates are found across pages.
  auto listed_by_host = FakeGitlab::generated_members(97);
  listed_by_host.push_back(FakeGitlab::member("dup", "First", 30));
  listed_by_host.push_back(FakeGitlab::member("ada", "Lower", 20));
  listed_by_host.push_back(FakeGitlab::member("Ada", "Ada herself", 40));
  listed_by_host.push_back(FakeGitlab::member("dup", "Second", 40));  // the only entry of page 2
  // Replaces the list from serve_team, so the account appears just once, where the test put it.
  gitlab.serve_members("group/notes", listed_by_host);
  const People listed = people(gitlab_target());
  EXPECT_EQ(page_requests(), 2);
  // 101 entries less one duplicate. Sorting goes by bytes, so "Ada" comes before "ada" and both
  // stay. "dup" keeps the name and Member role of its first entry, even though the second one has
  // a higher role.
  ASSERT_EQ(listed.size(), 100u);
  EXPECT_EQ(listed[0], (HostMember{"Ada", "Ada herself", git_sync::HostRole::Owner}));
  EXPECT_EQ(listed[1], (HostMember{"ada", "Lower", git_sync::HostRole::Reader}));
  EXPECT_EQ(listed[2], (HostMember{"dup", "First", git_sync::HostRole::Member}));
  EXPECT_EQ(listed[3].login, "person-0001");
}

// Pages 1 and 2 succeed with 200 people, then page 3 fails. The listing carries the failure
// instead of a partial list that could pass for a complete one, but the role from the access check
// remains. Exactly three page requests mean no retry and no page 4.
TEST_F(HostMembersTest, AFailedPageDropsThePeopleReadBefore) {
  gitlab.serve_team("group/notes", "ada", 30, FakeGitlab::generated_members(400), FakeGitlab::NextPage::Always);
  gitlab.answer("GET", FakeGitlab::project_target("group/notes") + "/members/all?per_page=100&page=3",
                TestHttpAnswer{.status = 500, .body = "{}"});
  const HostMemberListing l = listing(gitlab_target());
  EXPECT_EQ(l.my_role, git_sync::HostRole::Member);
  EXPECT_EQ(std::get<git_sync::HostCheckFailure>(l.members), git_sync::HostCheckFailure::other(gitlab_target(), 500));
  EXPECT_EQ(page_requests(), 3);

  gitlab.answer("GET", FakeGitlab::project_target("group/notes") + "/members/all?per_page=100&page=3",
                TestHttpAnswer{.status = 403, .body = "{}"});
  EXPECT_EQ(std::get<git_sync::HostCheckFailure>(listing(gitlab_target()).members), git_sync::HostCheckFailure::no_access(gitlab_target()));
}

// The access check runs first, so a 401 there ends the call before any page is asked for. The
// variant then holds the sentence, not a listing.
TEST_F(HostMembersTest, AFailedAccessCheckIsItsSentence) {
  gitlab.serve_team("group/notes", "ada", 30, {});
  gitlab.answer("GET", FakeGitlab::kUser, TestHttpAnswer{.status = 401, .body = "{}"});
  EXPECT_EQ(list_host_members(*t.core, gitlab_target(), kHostToken),
            (std::variant<HostMemberListing, std::string>(
                "Needs your sign-in: " + gitlab.short_name() + " no longer accepts the stored one.")));
  EXPECT_EQ(page_requests(), 0);
}

TEST_F(HostMembersTest, ATokenFollowsARedirectOnlyOnItsOwnOrigin) {
  // Both servers would answer with a valid login, so a redirect wrongly followed would look like a
  // success and also show up in their logs.
  testing::TestHttpServer elsewhere(testing::TestHttpServer::Options{.https = true, .address = "127.0.0.2"});
  testing::TestHttpServer plain;
  elsewhere.serve("/user", R"({"login":"mallory"})");
  plain.serve("/user", R"({"login":"mallory"})");
  github.serve_team("ada", "notes", "ada", "write", {});

  struct Case {
    std::string what;
    std::string location;
  };
  const std::vector<Case> refused = {
      {"another host", elsewhere.url("/user")},
      {"plain http on this computer", plain.url("/user")},
  };
  for (const auto& c : refused) {
    github.server().redirect("/user", c.location);
    // A refused redirect is not followed; its own status 302 is reported as the failure.
    EXPECT_EQ(list_host_members(*t.core, github_target(), kHostToken),
              (std::variant<HostMemberListing, std::string>(
                  git_sync::describe_host_failure(git_sync::HostCheckFailure::other(github_target(), 302)))))
        << c.what;
  }
  // The result alone would not prove that the token stayed home; the empty logs show that no
  // request arrived at all.
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_TRUE(plain.requests().empty());

  // Same scheme, host and port, only another path: this redirect is followed and the check carries
  // on with the login found there.
  github.server().redirect("/user", github.server().url("/user/moved"), 301);
  github.server().serve("/user/moved", R"({"login":"ada"})");
  EXPECT_EQ(listing(github_target()).my_role, git_sync::HostRole::Member);
  const auto moved = github.server().requests();
  ASSERT_GE(moved.size(), 2u);
  // Without this flag the header check in the loop would pass silently if no request had reached
  // the new path.
  bool followed = false;
  for (const auto& r : moved)
    if (r.path == "/user/moved") {
      followed = true;
      EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kHostToken);
    }
  EXPECT_TRUE(followed);
}

}  // namespace
}  // namespace zelt::team
