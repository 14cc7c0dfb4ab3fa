#pragma once
// Moving what the share temporary tables hold (share_tables.h) from one space
// into a team space: the references that would cross the spaces are cut, the
// rows' space is rewritten, and every moved record is kept in sync_moves so
// that the person's other computers move it too when they import the from
// space. Inside the caller's transaction; nothing commits here.
#include <cstdint>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

struct MoveResult {
  std::int64_t links_removed = 0;  // knowledge links deleted because only one end moved
  std::int64_t left_unfiled = 0;   // nodes that stay and lost their subsystem slot
  std::int64_t moved = 0;          // rows whose space was rewritten
};

// Whether rows that the target already holds under the same natural key fold
// into it (a received move) or the move expects none (a share, refused before).
enum class TwinRows { Kept, Merged };

// In order: deletes the links with one end moving (unless the other end is
// already the target's), without "Recently deleted" rows but with their
// tombstones; unfiles the staying nodes of moving slots; detaches moving nodes
// and cases from slots and parents that stay behind; clears the ontology and
// possible-duplicate references of moving rows; with TwinRows::Merged folds
// rows into the target's twins (twin_merge.h); then for each of the ten tables
// records the moves in sync_moves (`now`, this computer, the target's name and
// the person's role there) and rewrites org_id. `now` stamps every change.
// AppError Database.
MoveResult move_selected_rows(db::Connection& conn, std::string_view from_space, std::string_view target_space,
                              std::string_view machine_id, std::string_view now, TwinRows twins);

}  // namespace zelt::sync
