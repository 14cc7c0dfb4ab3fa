/*
 * Table tests for the pure functions that turn host answers into roles, roles into names, and text
 * into a path segment. GitHub gives a role name and GitLab a number, and both end in the same
 * optional HostRole, where nullopt means no usable role.
 */
#include "git_sync/host/host_roles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "git_sync/host/path_segment.h"

namespace zelt::team {
namespace {

// Nothing is folded or guessed: "Admin" with a capital, "push" and the empty name give no role.
TEST(HostRoles, GithubRoleNamesComparedExactly) {
  const std::vector<std::pair<std::string, std::optional<git_sync::HostRole>>> cases = {
      {"admin", git_sync::HostRole::Owner},   {"maintain", git_sync::HostRole::Owner}, {"write", git_sync::HostRole::Member},
      {"triage", git_sync::HostRole::Reader}, {"read", git_sync::HostRole::Reader},    {"Admin", std::nullopt},
      {"security-reviewer", std::nullopt},  // a custom role
      {"", std::nullopt},           {"push", std::nullopt},
  };
  for (const auto& [name, role] : cases) EXPECT_EQ(git_sync::github_role_from_name(name), role) << name;
}

// Levels work as thresholds: 4 gives nothing, 5 to 29 Reader, 30 to 39 Member, 40 and up Owner.
// The type counts as well, so "30", 30.0 and -1 give no role, while a number built from a signed
// integer is as good as a parsed one.
TEST(HostRoles, GitlabAccessLevelsCountOnlyAsNonNegativeIntegers) {
  struct Case {
    std::string what;
    std::optional<Json> level;  // none: the member is missing
    std::optional<git_sync::HostRole> role;
  };
  const std::vector<Case> cases = {
      {"0", Json::parse("0"), std::nullopt},
      {"4", Json::parse("4"), std::nullopt},
      {"5", Json::parse("5"), git_sync::HostRole::Reader},
      {"20", Json::parse("20"), git_sync::HostRole::Reader},
      {"29", Json::parse("29"), git_sync::HostRole::Reader},
      {"30", Json::parse("30"), git_sync::HostRole::Member},
      {"39", Json::parse("39"), git_sync::HostRole::Member},
      {"40", Json::parse("40"), git_sync::HostRole::Owner},
      {"50", Json::parse("50"), git_sync::HostRole::Owner},
      {"a signed 30", Json(std::int64_t{30}), git_sync::HostRole::Member},
      {"\"30\"", Json::parse("\"30\""), std::nullopt},
      {"30.0", Json::parse("30.0"), std::nullopt},
      {"-1", Json::parse("-1"), std::nullopt},
      {"null", Json(nullptr), std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(git_sync::gitlab_role_from_access_level(c.level ? &*c.level : nullptr), c.role) << c.what;
}

// No role has no name either: nullopt goes through as nullopt, not as an empty text.
TEST(HostRoles, NamesOnTheWire) {
  EXPECT_EQ(git_sync::host_role_name(git_sync::HostRole::Owner), "owner");
  EXPECT_EQ(git_sync::host_role_name(git_sync::HostRole::Member), "member");
  EXPECT_EQ(git_sync::host_role_name(git_sync::HostRole::Reader), "reader");
  EXPECT_EQ(git_sync::host_role_name(std::nullopt), std::nullopt);
}

// Works byte by byte, so the two UTF-8 bytes of one accented letter become two escapes. The
// percent sign is encoded too: "a%2F" turns into "a%252F", so encoding twice changes the text
// again. Dots are unreserved, which leaves ".." as it is.
TEST(PathSegment, KeepsOnlyUnreservedBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"\xC3\xA9", "%C3%A9"},
      {"group/sub/project", "group%2Fsub%2Fproject"},
      {"my project", "my%20project"},
      {"a%2F?#&=+", "a%252F%3F%23%26%3D%2B"},
      {"..", ".."},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(git_sync::encode_path_segment(text), encoded) << text;
}

}  // namespace
}  // namespace zelt::team
