#pragma once
// The database side of joining a team space: what this computer already knows
// of the space and the person, and the rows the join writes. Each takes the
// database guard for its own work only.
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/join/joined_role.h"
#include "sync/tree/metadata_files.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The person's space_members row; a failed query or an unreadable row counts
// as none. Only the guard's own failure is thrown.
std::optional<PriorMemberRow> read_member_row(Core& core, std::string_view space_id, std::string_view person_id);

// The space's organizations kind, under the same rule.
std::optional<std::string> read_space_kind(Core& core, std::string_view space_id);

struct JoinedSpaceRows {
  std::string person_id;  // the signed-in person when the join began
  sync::SpaceFile space;
  JoinedRole role;
  std::string display_name;  // trimmed
  std::optional<std::string> github_login;
};

// One transaction: the space (an existing row keeps its name), the person's
// active member row with a stamp later than its stored one, and no host-role
// row for the person until the host's list is read again. AppError Other "The
// signed-in account changed while joining. Join again." when the signed-in
// person is not the one the join began with (nothing is written); database
// errors roll everything back.
void record_joined_space(Core& core, const JoinedSpaceRows& rows);

}  // namespace zelt::git_sync
