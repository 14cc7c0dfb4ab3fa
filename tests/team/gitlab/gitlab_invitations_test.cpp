// The open e-mail invitations of a team space's GitLab project: one request,
// and an empty list for whatever GitLab answers that is not a list.
#include "team/gitlab/gitlab_invitations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/gitlab/gitlab_people_fixture.h"

namespace zelt::team {
namespace {

using testing::GitlabPeopleComputer;
using testing::TestHttpAnswer;

// The query is part of the target, so the same string both arranges the fake answer and proves
// that a page of 100 was asked for.
const std::string kList = GitlabPeopleComputer::project("/invitations?per_page=100");

Answer sent(GitlabPeopleComputer& owner) {
  return owner.call("git_sync_gitlab_invitations_sent", Json{{"org_id", testing::kPeopleTeam}});
}

TEST(GitlabInvitationsTest, GitlabsListIsShapedAndAnythingElseIsEmpty) {
  struct Case {
    std::string name;
    TestHttpAnswer answer;
    std::string listed;
  };
  // A 401 whose body is a proper list still gives an empty list, so the status counts before the
  // body. In the last case six elements go in and three come out: those with no address, a numeric
  // address or no object at all are dropped, while a missing or numeric created_at becomes an
  // empty text.
  const std::vector<Case> cases = {
      {"none open", {.body = "[]"}, "[]"},
      {"a refused token", {.status = 401, .body = R"([{"invite_email":"a@x.org"}])"}, "[]"},
      {"a refused project", {.status = 403, .body = R"({"message":"403 Forbidden"})"}, "[]"},
      {"not a list", {.body = R"({"invite_email":"a@x.org"})"}, "[]"},
      {"not JSON", {.body = "<html>"}, "[]"},
      {"elements as GitLab wrote them",
       {.body = R"([{"invite_email":"a@x.org","created_at":"2026-02-01T10:00:00.000Z","access_level":40},)"
                R"({"created_at":"2026-02-02T10:00:00.000Z"},{"invite_email":"b@x.org"},)"
                R"({"invite_email":"c@x.org","created_at":7},{"invite_email":5},"d@x.org"])"},
       R"([{"email":"a@x.org","created_at":"2026-02-01T10:00:00.000Z"},{"email":"b@x.org","created_at":""},)"
       R"({"email":"c@x.org","created_at":""}])"},
  };
  for (const auto& c : cases) {
    // A new computer for each case keeps asked() down to the requests of that case.
    GitlabPeopleComputer owner;
    owner.gitlab.answer("GET", kList, c.answer);
    const Answer answer = sent(owner);
    // A refusal by GitLab is still a successful call here; the caller sees an empty list and no
    // error.
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.value;
    EXPECT_EQ(dump_compact(answer.value), c.listed) << c.name;
    EXPECT_EQ(owner.asked(), std::vector<std::string>{"GET " + kList}) << c.name;
  }
}

TEST(GitlabInvitationsTest, OnlyTheFirstPageIsRead) {
  GitlabPeopleComputer owner;
  Json page = Json::array();
  // Fills exactly one page, p0 to p99, while the headers announce a second page and 150 entries in
  // total.
  for (int i = 0; i < 100; ++i) page.push_back(Json{{"invite_email", "p" + std::to_string(i) + "@x.org"}});
  owner.gitlab.answer("GET", kList, {.body = dump_compact(page), .headers = {{"x-next-page", "2"}, {"x-total", "150"}}});
  const Answer answer = sent(owner);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value.size(), 100u);
  EXPECT_EQ(answer.value.back()["email"], "p99@x.org");
  // One request shows that x-next-page is not followed, so people beyond the first hundred are not
  // listed.
  EXPECT_EQ(owner.asked().size(), 1u);
}

TEST(GitlabInvitationsTest, OnlyTheGuardsTheAccessAndTheServerCanFail) {
  {
    GitlabPeopleComputer member("member");
    const Answer answer = sent(member);
    EXPECT_EQ(answer.value, "Only an owner of the team space can see who is invited.");
    // The role is checked before the network is used.
    EXPECT_TRUE(member.asked().empty());
  }
  {
    GitlabPeopleComputer owner;
    // A connection that closes without an answer is an error, unlike a refusing status, which
    // gives an empty list. What follows the server's name is the connection's own error text, so
    // only the start of the sentence is compared.
    owner.gitlab.hang_up("GET", kList);
    const Answer answer = sent(owner);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.value.get<std::string>().rfind("Could not reach " + owner.gitlab.short_name() + ": ", 0), 0u)
        << answer.value;
  }
  GitlabPeopleComputer owner;
  // The person's own id names a space that is not a team, so an owner's role alone is not enough.
  const Answer personal = owner.call("git_sync_gitlab_invitations_sent", Json{{"org_id", owner.laptop.person}});
  EXPECT_EQ(personal.value, "Only a team space has people to invite.");
}

TEST(GitlabInvitationsTest, AnElementIsReadOnlyWithATextAddress) {
  EXPECT_EQ(parse_gitlab_invitation(Json{{"invite_email", "a@x.org"}, {"created_at", "t"}}),
            (GitlabInvitation{"a@x.org", "t"}));
  // An element that cannot be used gives no value and does not throw, so one bad entry does not
  // spoil the rest of the list.
  EXPECT_EQ(parse_gitlab_invitation(Json{{"invite_email", nullptr}}), std::nullopt);
  EXPECT_EQ(parse_gitlab_invitation(Json::array()), std::nullopt);
}

}  // namespace
}  // namespace zelt::team
