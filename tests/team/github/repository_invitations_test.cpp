// The open invitations of a team space's repository, as its owner sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/github/github_people_fixture.h"

namespace zelt::testing {
namespace {

struct RepositoryInvitationsTest : GithubPeopleFixture {
  // The base fixture has to be set up first; connecting the owned team and signing in then give
  // each test a space whose invitations can be asked for.
  void SetUp() override {
    GithubPeopleFixture::SetUp();
    connect_owned_team();
    sign_in();
  }
  Answer sent_list() { return call("git_sync_github_invitations_sent", Json{{"org_id", kGithubOwnedTeam}}); }
};

TEST_F(RepositoryInvitationsTest, UnreadableAndExpiredInvitationsAreLeftOut) {
  // Ids 1, 7 and 8 are kept. Left out are the expired one, the one without an invitee, the text
  // and negative ids, the login that is a number, and the entry that is not an object.
  const Json open = Json::parse(R"([
    {"id": 1, "invitee": {"login": "kept"}, "created_at": "2026-03-01T10:00:00Z", "expired": false},
    {"id": 2, "invitee": {"login": "expired"}, "created_at": "2026-03-01T10:00:00Z", "expired": true},
    {"id": 3, "created_at": "2026-03-01T10:00:00Z"},
    {"id": "4", "invitee": {"login": "text-id"}},
    {"id": -5, "invitee": {"login": "negative-id"}},
    {"id": 6, "invitee": {"login": 66}},
    {"id": 7, "invitee": {"login": "no-date"}},
    {"id": 8, "invitee": {"login": "odd-expiry"}, "expired": "true", "created_at": 5},
    "not an object"
  ])");
  github.server().serve(kInvitationsPath, dump_compact(open));
  Answer a = sent_list();
  ASSERT_TRUE(a.ok) << a.value;
  // Compared as dumped text, so the order of the members counts too. A missing date and a date
  // that is a number both become an empty string, and "expired" drops an entry only when it is the
  // boolean true, not the text "true".
  EXPECT_EQ(dump_compact(a.value),
            R"([{"id":1,"login":"kept","created_at":"2026-03-01T10:00:00Z"},)"
            R"({"id":7,"login":"no-date","created_at":""},{"id":8,"login":"odd-expiry","created_at":""}])");
  EXPECT_EQ(sent(), std::vector<std::string>{"GET /repos/ada/zelt-team-3c9a1f2e/invitations?per_page=100"});
}

TEST_F(RepositoryInvitationsTest, OnlyTheFirstPageOfAHundredCounts) {
  // As GitHub pages: per_page entries of page 1 unless asked for another page.
  github.server().handle(kInvitationsPath, [](const RecordedRequest& request) {
    // The page size reveals the query: without per_page=100 only 30 entries come back and the size
    // check below fails.
    const bool hundred = request.target.find("per_page=100") != std::string::npos;
    Json page = Json::array();
    for (int i = 1; i <= (hundred ? 100 : 30); ++i)
      page.push_back(Json{{"id", i}, {"invitee", Json{{"login", "person-" + std::to_string(i)}}}});
    return TestHttpAnswer{.body = dump_compact(page), .headers = {{"link", "<next>; rel=\"next\""}}};
  });
  Answer a = sent_list();
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.size(), 100u);
  // The link header offers a next page each time, so a single hit shows that it is not followed.
  EXPECT_EQ(github.server().hits(kInvitationsPath), 1);
}

TEST_F(RepositoryInvitationsTest, AListThatFailsHasItsSentence) {
  // The second body is cut off in the middle of an array, so it fails while parsing; the first
  // parses but is an object where a list is needed. Just the start is compared, because parser
  // detail may follow it.
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {200, "{}", "GitHub answered unreadably: invalid type: map"},
      {200, "[1,", "GitHub answered unreadably: "},
      {401, "", "Needs your sign-in: GitHub no longer accepts the stored one."},
      {403, R"({"message":"API rate limit exceeded"})", "GitHub did not list the invitations (403)."},
      {404, "", "GitHub did not list the invitations (404)."},
  };
  for (const auto& [status, body, start] : cases) {
    github.server().serve(kInvitationsPath, body, status);
    const std::string refusal = error_of(sent_list());
    EXPECT_TRUE(refusal.starts_with(start)) << status << " " << body << ": " << refusal;
  }
}

TEST_F(RepositoryInvitationsTest, TheTokenNeverFollowsARedirectToAnotherServer) {
  TestHttpServer elsewhere(TestHttpServer::Options{.https = true});
  // A valid empty list waits here, so following the redirect would make the call succeed instead
  // of giving the refusal expected below.
  elsewhere.serve("/list", "[]");
  github.server().redirect(kInvitationsPath, elsewhere.url("/list"));
  EXPECT_EQ(error_of(sent_list()), "GitHub did not list the invitations (302).");
  // Checks the request itself and not only its header: the other server must not be contacted at
  // all.
  EXPECT_TRUE(elsewhere.requests().empty());

  // On GitHub's own origin the redirect is followed, with the token.
  github.server().redirect(kInvitationsPath, github.server().url("/moved"));
  // Without this route the followed redirect would have no list to read, and the success below
  // could not show that it was followed.
  github.server().serve("/moved", "[]");
  Answer a = sent_list();
  ASSERT_TRUE(a.ok) << a.value;
  // The last request recorded is the one that followed the redirect, so this is the header sent to
  // the new path, not to the first one.
  EXPECT_EQ(github.server().requests().back().header("Authorization"), std::string("Bearer ") + kGithubToken);
}

}  // namespace
}  // namespace zelt::testing
