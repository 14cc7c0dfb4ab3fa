#pragma once
// The owner guard of the team commands that manage people (on GitLab and on
// GitHub): only an owner of a team space may invite, list invitations or take
// access away.
#include <string_view>

#include "core/db/connection.h"

namespace zelt {
class Core;
}

namespace zelt::sync {

// The personal space (its id is the person's) is its owner's; in a team space
// the person's role must be owner (the host's list first, else the member
// row; a host row without a role is no role). A failed query: not an owner.
bool is_space_owner(db::Connection& conn, std::string_view space_id, std::string_view person_id);

// The space guard's own refusals unchanged, then AppError Other "No one is
// signed in", then "Only an owner of the team space can {action}." for anyone
// who may use the space but does not own it. A database that is not open or
// in use on this thread counts as not being an owner.
void require_space_owner(Core& core, std::string_view space_id, std::string_view action);

}  // namespace zelt::sync
