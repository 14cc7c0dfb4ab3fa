#pragma once
// A machine moving into a team that already has it: its registry row and its
// indexes fold into the team's rows of the same natural key instead of standing
// beside them. Part of a move, inside the caller's transaction; the caller
// holds the database guard.
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// For each selected registry row, knowledge index and system index (in that
// order) that has a twin in the target (same equipment key; for knowledge
// indexes also the same index key): the registry twin takes the aliases it
// lacks and the larger `taught_version`; the index twins take the paragraphs
// they lack (the knowledge index keeping a version first); the selected row is
// deleted, leaving its tombstone, and drops out of the selection. `now` stamps
// the twins. AppError Database.
void merge_selected_into_twins(db::Connection& conn, std::string_view target_space, std::string_view now);

}  // namespace zelt::sync
