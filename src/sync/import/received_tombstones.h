#pragma once
// Deletions carried by the tree (tombstones/ files): the local row is deleted
// unless it was edited after the deletion or restored since, and the deletion
// is remembered as carried, so that a later record file of the same id is
// known to be deleted. Runs inside the import's transaction; the caller holds
// the database guard.
#include <filesystem>

#include "core/db/connection.h"
#include "core/seams.h"
#include "sync/tables/scope_tests.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Applies every tombstone file of the tree. A file that does not read, names a
// table that does not travel or has a malformed id becomes a warning; one of a
// chat in a team space or of a row of another space counts as left out.
// AppError Io when the tree cannot be read, Database on a failed write.
void apply_received_tombstones(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                               const SpaceScope& scope, ImportReport& report);

}  // namespace zelt::sync
