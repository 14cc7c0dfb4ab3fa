/*
 * Checks what a people command gets before it talks to GitLab: the server's base address, the
 * project's path and a token, or one sentence saying what is lacking. The space must be a team,
 * then its saved sync settings must point to a project on GitLab, and last a token must be found
 * in the keychain. The tests set up each of these stores separately and read the outcome as one
 * text.
 */
#include "team/gitlab/team_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/error.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sync_dirs.h"
#include "support/test_core.h"
#include "team/gitlab/api_scope_sentence.h"

namespace zelt::team {
namespace {

using testing::kApiScope;

// The same id is written out in the SQL below, and the two have to match for the space to be found
// as a team.
constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

// Builds the settings as a finished connection would leave them; only the address and the kind of
// host vary between the cases.
git_sync::GitConfig connected(std::string remote, std::string kind) {
  git_sync::GitConfig c;
  c.remote = std::move(remote);
  c.transport = "https";
  c.branch = "main";
  c.connected_at = "2026-03-01T00:00:00.000Z";
  c.host_kind = std::move(kind);
  return c;
}

struct TeamAccessTest : ::testing::Test {
  testing::TestCore t;
  void SetUp() override {
    t.setup();
    db::with_database(t->database(), [](db::Connection& c) {
      c.exec_batch("INSERT INTO organizations (id, name, slug, kind) VALUES ('0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b',"
                   " 'Team', 'team-access', 'team');");
    });
  }
  // The access as "base | path | token", or the refusal.
  std::string access(const std::string& space) {
    try {
      auto a = load_gitlab_team_access(*t.core, space);
      return a.api_base + " | " + a.project_path + " | " + a.token;
    } catch (const AppError& e) {
      return e.display();
    }
  }
  // Saves the settings in the team's own folder under the sync root, where the access is expected
  // to look for them.
  void connect(const git_sync::GitConfig& c) {
    git_sync::save_git_config(git_sync::team_sync_root(t.data_dir) / kTeam, c);
  }
};

TEST_F(TeamAccessTest, APeopleCommandGetsServerProjectAndToken) {
  // Carries a username, capitals, the default https port and the .git ending, none of which may
  // show in the base or the path that come out.
  const std::string remote = "https://oauth2@GitLab.Example.com:443/team/sub/notes.git";
  struct Case {
    std::string name;
    std::optional<git_sync::GitConfig> config;
    std::vector<std::pair<std::string, std::string>> keychain;  // key, secret
    std::string answer;
  };
  // The saved host kind decides, so a GitLab address marked "other" is turned away. A path of one
  // part, as in /notes.git, has no namespace and is no project. The token stored for the whole
  // server wins over the one stored under the repository's address, which is used only when the
  // first is absent.
  const std::vector<Case> cases = {
      {"not connected", std::nullopt, {}, "Connect the team space to a project on GitLab first, in the sync card."},
      {"on GitHub", connected("https://github.com/team/notes.git", "github"), {},
       "Adding people on GitLab works for a team space on GitLab."},
      {"a GitLab address not marked as GitLab", connected(remote, "other"), {},
       "Adding people on GitLab works for a team space on GitLab."},
      {"no project path", connected("https://gitlab.example.com/notes.git", "gitlab"), {},
       "Adding people on GitLab works for a team space on GitLab."},
      {"no token", connected(remote, "gitlab"), {}, kApiScope},
      {"the repository's own token", connected(remote, "gitlab"), {{remote, "glpat-own"}},
       "https://gitlab.example.com | team/sub/notes | glpat-own"},
      {"the server's sign-in first", connected(remote, "gitlab"),
       {{remote, "glpat-own"}, {"gitlab:https://gitlab.example.com/", "glpat-server"}},
       "https://gitlab.example.com | team/sub/notes | glpat-server"},
  };
  for (const auto& c : cases) {
    // The cases share one computer, so the settings and every stored secret are cleared first; a
    // token left by one case would otherwise answer for the next.
    git_sync::clear_repository_connection(git_sync::team_sync_root(t.data_dir) / kTeam);
    for (const auto& [key, _] : t.secrets->entries()) t.secrets->remove({key.first, key.second});
    if (c.config) connect(*c.config);
    for (const auto& [key, secret] : c.keychain) git_sync::write_keychain_secret(*t.core, key, secret);
    EXPECT_EQ(access(kTeam), c.answer) << c.name;
  }
}

TEST_F(TeamAccessTest, OnlyATeamSpaceHasPeople) {
  EXPECT_EQ(access("org-1"), "Only a team space has people to invite.");
  // A blank id ends in the sign-in sentence, not in the one about team spaces.
  EXPECT_EQ(access(" "), "No one is signed in");
}

}  // namespace
}  // namespace zelt::team
