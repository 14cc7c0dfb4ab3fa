// Inviting a GitHub account to a team space's repository, against the fake GitHub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/github/github_people_fixture.h"

namespace zelt::testing {
namespace {

// Spelled with the capitals of the typed name, since cleaning strips the "@" but keeps the case.
constexpr const char* kInviteeCollaboratorPath = "/repos/ada/zelt-team-3c9a1f2e/collaborators/Octo-Cat";

// Connects the owned team and stores the sign-in, so an invitation passes the local checks and its
// outcome depends on the fake's answer. The base SetUp must run first, because it sets up the core
// and adds the team rows.
struct GithubInviteTest : GithubPeopleFixture {
  void SetUp() override {
    GithubPeopleFixture::SetUp();
    connect_owned_team();
    sign_in();
  }
  Answer invite(const std::string& login = "@Octo-Cat") {
    return call("git_sync_github_invite", Json{{"org_id", kGithubOwnedTeam}, {"login", login}});
  }
};

TEST_F(GithubInviteTest, TheInviteAsksForThePushRightForTheCleanedName) {
  // 201 is the answer that counts as a new invitation; 204, in the next test, means the account is
  // a member already.
  github.server().serve(kInviteeCollaboratorPath, R"({"id":99})", 201);
  Answer a = invite("  @Octo-Cat ");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(dump_compact(a.value), R"({"status":"invited","login":"Octo-Cat","repository":"ada/zelt-team-3c9a1f2e"})");

  const auto sent = requests();
  // One request in all: nothing is looked up before the PUT. The assertion also guards the sent[0]
  // reads below.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "PUT");
  EXPECT_EQ(sent[0].target, kInviteeCollaboratorPath);
  EXPECT_EQ(sent[0].body, R"({"permission":"push"})");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("Authorization"), std::string("Bearer ") + kGithubToken);
  EXPECT_EQ(sent[0].header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(sent[0].header("User-Agent"), "Zelt");
}

TEST_F(GithubInviteTest, EachAnswerOfGithubHasItsSentence) {
  const std::string admin = "GitHub refused: only an admin of ada/zelt-team-3c9a1f2e on GitHub can invite people to it.";
  const std::string limited = "GitHub is limiting requests for now. Try again in a while.";
  struct Case {
    int status;
    std::string body;
    std::string answer;  // the refusal, or the answer's "status"
  };
  // A 403 is split by its message: "rate limit" in whatever case gives the limiting sentence,
  // anything else, even a page that is not JSON, the admin one. For a 422 the messages inside
  // "errors" are joined with "; " and entries without one are skipped, so "first" and "second"
  // remain. With none there, the outer message is used, and with an empty body just the status. A
  // 200 is refused too, unlike 201 and 204.
  const std::vector<Case> cases = {
      {204, "", "member"},
      {401, R"({"message":"Bad credentials"})", "Needs your sign-in: GitHub no longer accepts the stored one."},
      {403, R"({"message":"API rate limit exceeded for user ID 4242."})", limited},
      {403, R"({"message":"You have exceeded a secondary rate limit. Please wait a few minutes."})", limited},
      {403, R"({"message":"RATE LIMIT"})", limited},
      {403, "<html>Forbidden</html>", admin},
      {403, R"({"message":"Must have admin rights to Repository."})", admin},
      {404, R"({"message":"Not Found"})",
       "GitHub knows no account Octo-Cat, or this GitHub account cannot invite people to ada/zelt-team-3c9a1f2e."},
      {422, R"({"message":"Validation Failed","errors":[{"message":"first"},{"code":"custom"},{"message":"second"}]})",
       "GitHub did not invite Octo-Cat (422: first; second)."},
      {422, R"({"message":"Validation Failed","errors":[{"code":"custom"}]})",
       "GitHub did not invite Octo-Cat (422: Validation Failed)."},
      {422, "", "GitHub did not invite Octo-Cat (422)."},
      {200, R"({"id":1})", "GitHub did not invite Octo-Cat (200)."},
      {429, R"({"message":"API rate limit exceeded"})", "GitHub did not invite Octo-Cat (429: API rate limit exceeded)."},
      // GitHub's words go into the sentence, the token never does.
      {500, std::string(R"({"message":"token )") + kGithubToken + " is odd\"}",
       "GitHub did not invite Octo-Cat (500: token \u2026 is odd)."},
  };
  for (const auto& c : cases) {
    // Serving the same path again replaces the previous answer, so one fixture can run through the
    // whole table.
    github.server().serve(kInviteeCollaboratorPath, c.body, c.status);
    Answer a = invite();
    // A success yields its "status" and a refusal its sentence, which lets one column of the table
    // hold both.
    const std::string got = a.ok ? a.value["status"].get<std::string>() : error_of(a);
    EXPECT_EQ(got, c.answer) << c.status << " " << c.body;
  }
}

TEST_F(GithubInviteTest, OnlyAnOwnerMayManagePeopleAndNothingIsSentOtherwise) {
  // The member team is connected and the sign-in is stored, so the person's role is the only thing
  // left to refuse.
  connect(kGithubMemberTeam, remote("ada/zelt-team-8d2e4f60"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"git_sync_github_invite", "Only an owner of the team space can invite people."},
      {"git_sync_github_invitations_sent", "Only an owner of the team space can see the invitations."},
      {"git_sync_github_remove_access", "Only an owner of the team space can take back someone's access."},
  };
  for (const auto& [command, answer] : cases)
    EXPECT_EQ(error_of(call(command, Json{{"org_id", kGithubMemberTeam}, {"login", "octo"}})), answer) << command;
  // The role is checked before GitHub is contacted, for all three commands.
  EXPECT_TRUE(requests().empty());
}

TEST_F(GithubInviteTest, TheNameIsCheckedBeforeTheSpace) {
  // Both the name and the space are wrong here, and the sentence about the name wins.
  EXPECT_EQ(error_of(call("git_sync_github_invite", Json{{"org_id", kGithubPersonal}, {"login", "a--b"}})),
            "That is not a GitHub account name.");
  // " @@Octo " cleans to the valid "Octo", so the check goes on to the space and refuses the
  // personal one.
  EXPECT_EQ(error_of(call("git_sync_github_invite", Json{{"org_id", kGithubPersonal}, {"login", " @@Octo "}})),
            "Only a team space has people to invite.");
  EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace zelt::testing
