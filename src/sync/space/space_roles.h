#pragma once
// A person's role in a team space. The caller holds the database guard.
#include <optional>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

enum class SpaceRole { Owner, Member, Reader };

// "owner", "member", "reader"; none for any other text.
std::optional<SpaceRole> space_role_from_text(std::string_view text);
std::string_view space_role_text(SpaceRole role);

// The host's list (space_host_me) decides when it has a row for the person;
// otherwise the person's active space_members row. None when neither gives a
// known role or a query fails.
std::optional<SpaceRole> lookup_space_role(db::Connection& conn, std::string_view space_id, std::string_view person_id);

}  // namespace zelt::sync
