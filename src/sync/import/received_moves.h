#pragma once
// Moves of rows from the personal space into a team space, made on another of
// the person's computers and carried by the personal repository as moved/
// files: this computer moves the same rows, so that they do not stay behind in
// the personal space. Runs inside the import's transaction, for the personal
// space only; the caller holds the database guard.
#include <filesystem>

#include "core/db/connection.h"
#include "sync/tables/scope_tests.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Applies every move file of the tree: creates the receiving team space and the
// person's membership when this computer lacks them, re-homes the rows,
// records each move in sync_moves, then clears the references that now cross
// spaces. The scope's space is the personal space the rows leave. A file that
// is not a move this program wrote becomes a warning; AppError Io when the tree
// cannot be read, Database on any database error.
void apply_received_moves(db::Connection& conn, const SyncTree& tree, const SpaceScope& scope,
                          ImportReport& report);

}  // namespace zelt::sync
