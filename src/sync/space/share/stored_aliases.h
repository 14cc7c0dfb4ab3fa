#pragma once
// The aliases a space's registry row keeps for a machine, as the names of a
// share or a move are built from them. The caller holds the database guard.
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// The `aliases` text of the space's registry row with the key; "[]" when the
// space has no such row or the database cannot be asked.
std::string stored_aliases(db::Connection& conn, std::string_view space_id, std::string_view key);

}  // namespace zelt::sync
