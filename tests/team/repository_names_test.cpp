/*
 * Tables of cases for two functions: the repository name made from a team space's id, and the user
 * name that git sends to each kind of host.
 */
#include "git_sync/connect/repository_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelt::team {
namespace {

// Only ASCII letters and digits count, lower-cased, and at most eight are kept: "0f8e-7a6b9c"
// loses its dash and then "9c". An id with none of them leaves the bare prefix.
TEST(RepositoryNamesTest, TeamRepositoriesAreNamedAfterTheirSpace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0F8E7A6B-1C2D-4E3F-8A9B-0C1D2E3F4A5B", "zelt-team-0f8e7a6b"},
      {"0f8e-7a6b9c", "zelt-team-0f8e7a6b"},
      {"ab-c", "zelt-team-abc"},
      {"\u00e91a_Z", "zelt-team-1az"},
      {"--", "zelt-team-"},
      {"", "zelt-team-"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(git_sync::team_repository_name(id), name) << id;
}

// The stored login matters for github alone, with "git" when there is none; gitlab gets "oauth2"
// even if a login is stored.
TEST(RepositoryNamesTest, GitSendsTheUserNameTheHostExpects) {
  struct Case {
    std::string kind;
    std::optional<std::string> stored;
    std::string user;
  };
  const std::vector<Case> cases = {
      {"github", "ada", "ada"}, {"github", std::nullopt, "git"}, {"gitlab", "ada", "oauth2"},
      {"gitlab", std::nullopt, "oauth2"}, {"other", "ada", "git"}, {"share", std::nullopt, "git"},
  };
  for (const auto& c : cases) EXPECT_EQ(git_sync::credential_user_for_host(c.kind, c.stored), c.user) << c.kind;
}

}  // namespace
}  // namespace zelt::team
