#pragma once
// What a record of a move into a team space carries about that space, so that
// another of the person's computers that lacks the space can make it: its name
// and the person's role in it. The role is data for that computer's records;
// no access is granted because of it. The caller holds the database guard.
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

struct TeamMoveLabel {
  std::string space_name;
  std::string role;  // the person's own member row in the target, "member" when there is none
};

// The target's name (a missing row or name is a database error) and the role
// of the from space's user (find_space_user) in the target. AppError Database.
TeamMoveLabel team_move_label(db::Connection& conn, std::string_view from_space, std::string_view target_space);

}  // namespace zelt::sync
