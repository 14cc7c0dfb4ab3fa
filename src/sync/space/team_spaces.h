#pragma once
// Whether a space is a team space, and what follows from it. The caller holds
// the database guard.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// "SELECT kind = 'team' FROM organizations WHERE id = ?1"; no when there is no
// such row or the query fails.
bool is_team_space(db::Connection& conn, std::string_view space_id);

// The sync_seen table_name of the space's workspace files: "workspace@<id>" for a
// team space, "workspace" otherwise.
std::string workspace_seen_key(db::Connection& conn, std::string_view space_id);

// "SELECT kind FROM organizations WHERE id = ?1": "personal", "team", …; none
// when there is no such row, the kind is NULL or the query fails.
std::optional<std::string> space_kind(db::Connection& conn, std::string_view space_id);

}  // namespace zelt::sync
