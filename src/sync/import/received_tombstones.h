#pragma once
// Deletions carried by the tree (tombstones/ files): the local row is deleted
// unless it was edited after the deletion or restored since, and the deletion
// is remembered as carried, so that a later record file of the same id is
// known to be deleted. Runs inside the import's transaction; the caller holds
// the database guard.
#include <filesystem>
#include <optional>
#include <string>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/seams.h"
#include "sync/tree/record_files.h"
#include "sync/tables/synced_tables.h"
#include "sync/tables/scope_tests.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Applies every tombstone file of the tree. A file that does not read, names a
// table that does not travel or has a malformed id becomes a warning; one of a
// chat in a team space or of a row of another space counts as left out.
// AppError Io when the tree cannot be read, Database on a failed write.
// What becomes of one tombstone file of the tree, decided before anything is
// written.
enum class TombstoneStep {
  Ignored,       // not a tombstone file name
  Warned,        // unreadable, an unknown table or a malformed id (`warning`)
  LeftOut,       // a chat in a team space, or a row of another space
  Restored,      // restored since the deletion: nothing happens
  Stored,        // no local row: the deletion is only remembered
  EditKept,      // the local row was edited after the deletion
  Applies,       // the local row is deleted
};

struct TombstonePlan {
  TombstoneStep step = TombstoneStep::Ignored;
  std::string warning;
  Tombstone tombstone;
  const SyncedTable* table = nullptr;
  Json key_row;                // the key values of the record's id
  std::optional<Json> local;   // the local row, when there is one
};

// The plan for the listed file. AppError Io when it cannot be read, Database
// on a failed look-up.
TombstonePlan plan_received_tombstone(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                                      const SpaceScope& scope, const std::string& path);

void apply_received_tombstones(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                               const SpaceScope& scope, ImportReport& report);

}  // namespace zelt::sync
