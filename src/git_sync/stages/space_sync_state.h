#pragma once
// Clearing what this computer remembers of a space's syncs: its tombstones,
// the records and workspace files it has seen, and its open conflicts. Joining
// a repository anew and starting over begin from nothing this way.
#include <string_view>

#include "core/db/connection.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// On the caller's connection, without a transaction of its own; the first
// database failure is thrown. The personal space also takes the rows that
// name no space.
void clear_space_sync_state(db::Connection& conn, std::string_view space_id);
// The same under the database guard.
void clear_space_sync_state_guarded(Core& core, std::string_view space_id);

}  // namespace zelt::git_sync
