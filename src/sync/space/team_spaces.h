#pragma once
// Whether a space is a team space, and what follows from it. The caller holds
// the database guard.
#include <cstdint>
#include <set>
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

// A machine of the equipment registry (by its equipment key) that its person
// moved from one space into a team space.
struct MachineMove {
  std::string from_space;
  std::string to_space;
  std::string equipment_key;
  std::string moved_at;    // when it was moved
  std::string machine_id;  // this computer
  std::string now;         // the current time as stored text
};

// Moves the machine's registry entry, its child machines and their knowledge
// into the team space and records each moved row in sync_moves; `moved_keys`
// holds the keys already moved by this import. The number of rows moved.
// Until team spaces can move a machine with its knowledge this moves nothing
// and gives 0.
std::uint64_t move_machine_to_space(db::Connection& conn, const MachineMove& move, std::set<std::string>& moved_keys);

}  // namespace zelt::sync
