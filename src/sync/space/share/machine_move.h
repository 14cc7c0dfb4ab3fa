#pragma once
// Moving one machine of a space, with its child machines and everything filed
// under them, into a team space: how another of the person's computers follows
// a move made on the first (the import of the personal space applies each
// received "machine" move with it). Inside the caller's transaction; the
// caller holds the database guard.
#include <cstdint>
#include <set>
#include <string>

#include "core/db/connection.h"

namespace zelt::sync {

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

// Moves the machine's rows as they stood at the move time (rows made later
// stay), merging them into what the team already has, and records each moved
// row in sync_moves. When the machine's registry row has moved, each child
// machine not changed since the move time and not in the team already moves
// the same way (with a "machine" row of its own in sync_moves); the others stay,
// without a parent. `moved_keys` holds the keys already moved by this import:
// a key moves once. Nothing moves into a space that is not a team space. The
// number of rows moved. AppError Database, Json.
std::uint64_t move_machine_to_space(db::Connection& conn, const MachineMove& move, std::set<std::string>& moved_keys);

}  // namespace zelt::sync
