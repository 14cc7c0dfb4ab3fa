/*
 * Checks how resolve_github_team_repo turns a space into an owner, a repository and a token, or
 * refuses. The fixture writes each space's git.json, and resolved() flattens the result or the
 * refusal into one string to compare. One test fixes which refusal wins when several apply, the
 * other shows that the stored address and not the stored host kind decides.
 */
#include "team/github/github_team_repo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "team/github/github_people_fixture.h"

namespace zelt::team {
namespace {

using testing::kGithubMemberTeam;
using testing::kGithubOwnedTeam;
using testing::kGithubPersonal;
using testing::kGithubToken;

const std::string kOnlyTeam = "Only a team space has people to invite.";
const std::string kNotConnected = "Connect the team space to a repository on GitHub first, in the sync card.";
const std::string kOtherHost =
    "Inviting by GitHub account works for a team space on GitHub. On another host, add the person to the repository "
    "there and send them its address.";
const std::string kSignIn = "Sign in with GitHub first.";

struct GithubTeamRepoTest : testing::GithubPeopleFixture {
  // "owner/repo token", or the refusal.
  std::string resolved(const std::string& space) {
    try {
      auto found = resolve_github_team_repo(*t, space);
      return found.owner + "/" + found.repo + " " + found.token;
    } catch (const AppError& e) {
      return e.display();
    }
  }
};

TEST_F(GithubTeamRepoTest, RefusalsComeInTheirOrder) {
  // No sign-in is stored in this test, so each refusal in the table has to come before the one
  // about signing in.
  connect(kGithubPersonal, remote());
  connect(kGithubMemberTeam, "https://gitlab.example.com/group/zelt-team-8d2e4f60.git", "gitlab");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "No one is signed in"},
      {kGithubPersonal, kOnlyTeam},     // a GitHub repository, but no team space
      {kGithubOwnedTeam, kNotConnected},  // no git.json: before the missing sign-in
      {kGithubMemberTeam, kOtherHost},   // a GitLab server
  };
  for (const auto& [space, answer] : cases) EXPECT_EQ(resolved(space), answer) << space;

  connect_owned_team();
  // Once the owned team has an address on GitHub, the missing sign-in is the only obstacle left.
  EXPECT_EQ(resolved(kGithubOwnedTeam), kSignIn);
  EXPECT_TRUE(requests().empty());
}

TEST_F(GithubTeamRepoTest, OnlyTheAddressDecides) {
  sign_in();
  const std::string www = "https://www." + github.server().origin().substr(8) + "/Ada/Zelt-Team-x";
  struct Case {
    std::string address;
    std::string host_kind;
    std::string answer;
  };
  // A GitHub address resolves even when marked "gitlab" or "other", and a GitLab address marked
  // "github" is refused. "ada/notes/more" is refused as well, because it has three parts where an
  // owner and a repository are two.
  const std::vector<Case> cases = {
      {remote(), "github", std::string("ada/zelt-team-3c9a1f2e ") + kGithubToken},
      {www, "github", std::string("Ada/Zelt-Team-x ") + kGithubToken},
      {remote("ada/notes"), "other", std::string("ada/notes ") + kGithubToken},
      {remote(), "gitlab", std::string("ada/zelt-team-3c9a1f2e ") + kGithubToken},
      {"https://gitlab.example.com/ada/notes.git", "github", kOtherHost},
      {github.web("ada/notes/more.git"), "github", kOtherHost},
  };
  for (const auto& c : cases) {
    connect(kGithubOwnedTeam, c.address, c.host_kind);
    EXPECT_EQ(resolved(kGithubOwnedTeam), c.answer) << c.address << " as " << c.host_kind;
  }
  // The address and the sign-in are both in place now, so only the kind of space can cause this
  // refusal.
  connect(kGithubPersonal, remote());
  EXPECT_EQ(resolved(kGithubPersonal), kOnlyTeam);
}

}  // namespace
}  // namespace zelt::team
