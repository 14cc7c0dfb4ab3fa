// Taking back a person's access to a team space's repository on GitHub, and
// cancelling that person's open invitations, against the fake GitHub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/github/github_people_fixture.h"

namespace zelt::testing {
namespace {

// Matches the default name of remove(). The name's case is kept in the path, so the test that
// removes "Octo-Cat" serves its own.
constexpr const char* kCollaboratorPath = "/repos/ada/zelt-team-3c9a1f2e/collaborators/octo-cat";

// One entry of the open list: the login decides whether it belongs to the person, and the id is
// what the cancelling request names.
Json invitation(std::uint64_t id, const std::string& login) {
  return Json{{"id", id}, {"invitee", Json{{"login", login}}}, {"created_at", "2026-03-01T10:00:00Z"}};
}

struct GithubRemoveAccessTest : GithubPeopleFixture {
  void SetUp() override {
    GithubPeopleFixture::SetUp();
    connect_owned_team();
    sign_in();
  }
  Answer remove(const std::string& login = "octo-cat") {
    return call("git_sync_github_remove_access", Json{{"org_id", kGithubOwnedTeam}, {"login", login}});
  }
  // Served without a query, although the request adds "?per_page=100"; the fake still finds it by
  // its path.
  void serve_open(std::vector<Json> open) {
    github.server().serve(kInvitationsPath, dump_compact(Json(std::move(open))));
  }
  // For id 7 this serves ".../invitations/7", the address that cancels that one invitation.
  void serve_cancel(std::uint64_t id, int status) {
    github.server().serve(std::string(kInvitationsPath) + "/" + std::to_string(id), "", status);
  }
};

TEST_F(GithubRemoveAccessTest, ANonCollaboratorsOpenInvitationsAreCancelledWhateverTheirCase) {
  // A 404 here means the person is no collaborator, which must not end the work: an invitation may
  // still be open.
  github.server().serve("/repos/ada/zelt-team-3c9a1f2e/collaborators/Octo-Cat", R"({"message":"Not Found"})", 404);
  serve_open({invitation(7, "Octo-Cat"), invitation(8, "someone-else"), invitation(9, "OCTO-CAT")});
  serve_cancel(7, 204);
  serve_cancel(9, 404);  // gone already: done all the same

  Answer a = remove("@Octo-Cat");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_TRUE(a.value.is_null());
  // Invitation 8 belongs to someone else and is left alone, while 7 and 9 match "Octo-Cat"
  // regardless of case. The order matters too: access is taken back first, then the list is read,
  // then the matches are cancelled.
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "DELETE /repos/ada/zelt-team-3c9a1f2e/collaborators/Octo-Cat",
                        "GET /repos/ada/zelt-team-3c9a1f2e/invitations?per_page=100",
                        "DELETE /repos/ada/zelt-team-3c9a1f2e/invitations/7",
                        "DELETE /repos/ada/zelt-team-3c9a1f2e/invitations/9",
                    }));
  for (const auto& r : requests()) EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kGithubToken);
}

TEST_F(GithubRemoveAccessTest, TheCollaboratorRemovalsAnswersHaveTheirSentences) {
  // With nothing open, the 204 case has no invitation to cancel and can end in "ok".
  serve_open({});
  const std::vector<std::pair<int, std::string>> cases = {
      {204, "ok"},
      {401, "Needs your sign-in: GitHub no longer accepts the stored one."},
      {403, "GitHub refused: only an admin of ada/zelt-team-3c9a1f2e on GitHub can take back access."},
      {500, "GitHub did not take back octo-cat's access (500)."},
      {200, "GitHub did not take back octo-cat's access (200)."},
  };
  for (const auto& [status, answer] : cases) {
    // The body mentions a rate limit on purpose: unlike for an invitation, a 403 here still gives
    // the admin sentence, and the message does not appear in the 500 one.
    github.server().serve(kCollaboratorPath, R"({"message":"rate limit"})", status);
    EXPECT_EQ(error_of(remove()), answer) << status;
  }
}

TEST_F(GithubRemoveAccessTest, AFailedListingSaysTheAccessIsGoneButTheInvitationsAreNot) {
  // The removal succeeds and only the listing fails, so the sentence has to report both halves:
  // access is gone, but invitations may remain.
  github.server().serve(kCollaboratorPath, "", 204);
  github.server().serve(kInvitationsPath, R"({"message":"Server Error"})", 500);
  EXPECT_EQ(error_of(remove()),
            "GitHub took back octo-cat's access, but did not list the open invitations to cancel: GitHub did not list "
            "the invitations (500).");
}

TEST_F(GithubRemoveAccessTest, AFailedCancelStopsTheRest) {
  github.server().serve(kCollaboratorPath, "", 204);
  serve_open({invitation(7, "octo-cat"), invitation(9, "octo-cat")});
  serve_cancel(7, 500);
  // The second cancel would succeed if it were asked for, so the zero hits below show that the
  // work stopped at the failure of 7.
  serve_cancel(9, 204);
  EXPECT_EQ(error_of(remove()), "GitHub did not cancel the invitation to octo-cat (500).");
  EXPECT_EQ(github.server().hits(std::string(kInvitationsPath) + "/9"), 0);
}

}  // namespace
}  // namespace zelt::testing
