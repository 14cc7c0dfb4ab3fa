// The role and joined-at stamp of a person joining a team space, from the
// earlier row here, the repository's member file and the host's word.
#include <gtest/gtest.h>

#include "git_sync/join/joined_role.h"

namespace zelt::git_sync {
namespace {

using sync::SpaceRole;

// Passed in as the current time, so the expected stamps can be fixed text.
constexpr const char* kNow = "2026-03-01T12:00:00.000Z";

// The user id is the same in each case; callers vary the status, role and join time, and a file
// has no leave time unless one is given.
sync::MemberFile file(const char* status, const char* role, const char* joined,
                      std::optional<std::string> left = std::nullopt) {
  sync::MemberFile f;
  f.user_id = "user-2";
  f.status = status;
  f.role = role;
  f.joined_at = joined;
  f.left_at = std::move(left);
  return f;
}

// Owner comes out of these rows once: the file is active, its join at 12:00:06 is later than the
// leave at 12:00:05, and the host says owner too. Without the host's agreement or the later join,
// the answer is member.
TEST(JoinedRoleTest, TheFileTheEarlierRowAndTheHostDecideTogether) {
  // This leave is five seconds after kNow, so stamping kNow would put the new join before the
  // leave. The expected stamp is the latest known leave plus one millisecond: 12:00:07 in the file
  // against 12:00:05 here gives 12:00:07.001.
  const PriorMemberRow removed_row{"removed", "2026-03-01T12:00:05.000Z", "2026-01-01T00:00:00.000Z"};
  const PriorMemberRow active_row{"active", std::nullopt, "2026-01-02T00:00:00.000Z"};
  const struct {
    const char* name;
    std::optional<PriorMemberRow> row;
    std::optional<sync::MemberFile> file;
    std::optional<SpaceRole> host;
    JoinedRole expected;
  } cases[] = {
      {"left here and in the file: just after the later leave", removed_row,
       file("removed", "owner", "2026-01-01T00:00:00.000Z", "2026-03-01T12:00:07.000Z"), SpaceRole::Owner,
       {"member", "2026-03-01T12:00:07.001Z"}},
      {"left long ago: now", PriorMemberRow{"removed", "2025-01-01T00:00:00.000Z", "2024-01-01T00:00:00.000Z"},
       std::nullopt, std::nullopt, {"member", kNow}},
      {"an owner again after the leave, the host agreeing", removed_row,
       file("active", "owner", "2026-03-01T12:00:06.000Z"), SpaceRole::Owner, {"owner", "2026-03-01T12:00:06.000Z"}},
      {"a file joined at the leave itself is not later", removed_row,
       file("active", "owner", "2026-03-01T12:00:05.000Z"), SpaceRole::Owner, {"member", "2026-03-01T12:00:05.001Z"}},
      {"the file says owner, the host says member", std::nullopt, file("active", "owner", "2026-02-01T00:00:00.000Z"),
       SpaceRole::Member, {"member", "2026-02-01T00:00:00.000Z"}},
      {"the file says owner, the host gave no word", std::nullopt,
       file("active", "owner", "2026-02-01T00:00:00.000Z"), std::nullopt, {"member", "2026-02-01T00:00:00.000Z"}},
      {"a reader in the file joins as member", active_row, file("active", "reader", "2026-02-01T00:00:00.000Z"),
       SpaceRole::Reader, {"member", "2026-02-01T00:00:00.000Z"}},
      {"no file: the row's joined-at", active_row, std::nullopt, SpaceRole::Member,
       {"member", "2026-01-02T00:00:00.000Z"}},
      {"nothing known: now", std::nullopt, std::nullopt, SpaceRole::Owner, {"member", kNow}},
  };
  // A row that differs prints its name, and the remaining rows still run.
  for (const auto& c : cases) EXPECT_EQ(decide_joined_role(c.row, c.file, kNow, c.host), c.expected) << c.name;
}

}  // namespace
}  // namespace zelt::git_sync
