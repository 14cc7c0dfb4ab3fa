// An owner invites a GitHub account; on another computer that account sees the
// invitation with the address to join by and accepts it; the owner's list of
// open invitations is empty afterwards.
#include <gtest/gtest.h>

#include <string>

#include "team/github/github_people_fixture.h"
#include "team/github/inviting_github.h"

namespace zelt::testing {
namespace {

struct GithubInvitationRoundTripTest : GithubPeopleFixture {
  InvitingGithub repository{github, "ada", "zelt-team-3c9a1f2e"};
  TestCore invitee{github.config()};

  void SetUp() override {
    GithubPeopleFixture::SetUp();
    connect_owned_team();
    sign_in();
    invitee.setup();
    git_sync::write_secret_for_remote(*invitee, git_sync::github_web_address(invitee->config().hosts),
                                      "ghu_invitee-token");
    repository.know_account("Octo-Cat");
  }
  Json owners_open_list() {
    Answer a = call("git_sync_github_invitations_sent", Json{{"org_id", kGithubOwnedTeam}});
    EXPECT_TRUE(a.ok) << a.value;
    return a.value;
  }
};

TEST_F(GithubInvitationRoundTripTest, TheInviteeAcceptsAndTheOwnersListEmpties) {
  Answer invited = call("git_sync_github_invite", Json{{"org_id", kGithubOwnedTeam}, {"login", "@Octo-Cat"}});
  ASSERT_TRUE(invited.ok) << invited.value;
  EXPECT_EQ(invited.value["status"], "invited");
  ASSERT_EQ(owners_open_list(), Json::parse(R"([{"id":500,"login":"Octo-Cat","created_at":"2026-03-01T10:00:00Z"}])"));

  Answer mine = invitee.call("git_sync_github_my_invitations");
  ASSERT_TRUE(mine.ok) << mine.value;
  ASSERT_EQ(mine.value.size(), 1u);
  EXPECT_EQ(mine.value[0]["remote"], remote());
  EXPECT_EQ(mine.value[0]["inviter"], "ada");

  Answer accepted = invitee.call("git_sync_github_accept_invitation",
                                 dump_compact(Json{{"args", Json{{"id", mine.value[0]["id"]}}}}));
  ASSERT_TRUE(accepted.ok) << accepted.value;
  EXPECT_TRUE(repository.is_collaborator("Octo-Cat"));
  EXPECT_EQ(owners_open_list(), Json::array());

  // Inviting again finds a member; taking access back leaves nothing open.
  Answer again = call("git_sync_github_invite", Json{{"org_id", kGithubOwnedTeam}, {"login", "Octo-Cat"}});
  ASSERT_TRUE(again.ok) << again.value;
  EXPECT_EQ(again.value["status"], "member");
  Answer removed = call("git_sync_github_remove_access", Json{{"org_id", kGithubOwnedTeam}, {"login", "Octo-Cat"}});
  ASSERT_TRUE(removed.ok) << removed.value;
  EXPECT_FALSE(repository.is_collaborator("Octo-Cat"));
}

}  // namespace
}  // namespace zelt::testing
