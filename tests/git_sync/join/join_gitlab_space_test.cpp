// Joining a team space whose repository is a project on a GitLab server with
// a name that does not say so: the server is asked whether it takes the token
// as a GitLab token, and its membership answer, or its silence, decides.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/json.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "support/gitlab_git_origin.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;

using testing::ConnectingComputer;
using testing::GitlabGitOrigin;
using testing::kConnectTeam;

// Joins a team space kept on a fake GitLab whose address the config does not know as one. The
// fixture lets one computer, the founder, send the space to the project first, so that the joiner
// has something to clone. One test follows the join to its saved config; the other breaks both the
// membership request and git itself, and tells from the error which of the two decided.
constexpr const char* kGitlabToken = "glpat-team";
constexpr const char* kProject = "group/notes";

class JoinGitlabSpaceTest : public ::testing::Test {
 protected:
  JoinGitlabSpaceTest() {
    // The project, the token and the membership have to be in place before the founder connects
    // below, since connecting already uses them.
    origin.project_repository(kProject);
    origin.gitlab().accept_token("ada", {"api"});
    origin.gitlab().serve_team(kProject, "ada", 40, {});
    founder.join_team(kConnectTeam);
    const auto sent = founder.connect(ConnectingComputer::form(remote()), std::string(kGitlabToken), std::nullopt,
                                      kConnectTeam);
    EXPECT_TRUE(sent.ok) << sent.value;
  }

  AppConfig config() {
    AppConfig c;
    c.hosts = origin.hosts();
    c.hosts.gitlab = "https://gitlab.example.com";  // this server is no known GitLab: its kind is "other"
    return c;
  }
  std::string remote() const { return origin.base() + "/" + kProject + ".git"; }
  Answer join() {
    return joiner.tc.call("git_sync_join_space",
                          dump_compact(Json{{"args", {{"remote", remote()}, {"token", kGitlabToken},
                                                      {"display_name", "Ada"}}}}));
  }
  std::vector<std::string> team_folders() {
    std::vector<std::string> names;
    // With an error code, a missing folder gives an empty loop instead of an exception, so "no
    // team folder yet" reads as an empty list.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(team_sync_root(joiner.tc.data_dir), ec))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Must come first: config(), which builds both computers, reads this origin's hosts.
  GitlabGitOrigin origin{kGitlabToken};
  ConnectingComputer founder{config(), "Lab", "org-1"};
  ConnectingComputer joiner{config(), "Home", "org-2"};
};

TEST_F(JoinGitlabSpaceTest, AServerThatTakesTheTokenAsGitlabIsJoinedAsGitlab) {
  const Answer answer = join();
  ASSERT_TRUE(answer.ok) << answer.value;
  const auto config = load_git_config(team_sync_root(joiner.tc.data_dir) / kConnectTeam);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->host_kind, "gitlab");
  // GitLab takes this user name for git over https when the password is a token.
  EXPECT_EQ(config->username, "oauth2");
  EXPECT_EQ(team_folders(), std::vector<std::string>{kConnectTeam});
}

TEST_F(JoinGitlabSpaceTest, AHostSilentAboutTheMembershipLetsTheCloneDecide) {
  origin.gitlab().hang_up("GET", testing::FakeGitlab::project_target(kProject) + "/members/all/7");
  // Set only now, because the founder's connect in the constructor needed a working git. The 503
  // also marks the error as coming from the clone: finding it in the message, and no "no access",
  // shows that the silent membership request did not end the join.
  origin.git().answer_status(503);
  const Answer answer = join();
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(std::string(answer.value).find("no access"), std::string::npos) << answer.value;
  EXPECT_NE(std::string(answer.value).find("503"), std::string::npos) << answer.value;
  EXPECT_TRUE(team_folders().empty());
}

}  // namespace
}  // namespace zelt::git_sync
