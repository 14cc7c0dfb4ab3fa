#pragma once
// The access check at the start of every space command: the space must be the
// signed-in person's personal space or a team space they have a role in.
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::sync {

// Throws AppError Other "No one is signed in" without a signed-in context, and
// "This space is not one of yours." for any other space than the personal one
// that is not a team space with a role for the person (every database problem,
// the database not being open included, reads the same). The personal space
// passes without touching the database.
void ensure_own_space(Core& core, std::string_view space_id);

}  // namespace zelt::sync
