#pragma once
// Restores of deleted records carried by the tree (restored/ files): a restore
// at least as late as this computer's deletion of the record lifts that
// deletion, and every restore is remembered, so that it also beats the same
// deletion when it arrives later. Runs inside the import's transaction; the
// caller holds the database guard.
#include <filesystem>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/time.h"
#include "sync/tables/scope_tests.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Applies every restore file of the tree. A file that does not read becomes a
// warning; a restore of a table that does not travel, with a malformed id, not
// yet due by `now`, of a chat in a team space or of a row of another space is
// passed over. Gives the cases whose deletion was lifted, in the order met.
// AppError Io when the tree cannot be read, Database on a failed write.
std::vector<std::string> apply_received_restores(db::Connection& conn, const SyncTree& tree,
                                                 const SpaceScope& scope, SystemTime now, ImportReport& report);

}  // namespace zelt::sync
