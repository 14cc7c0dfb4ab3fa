#pragma once
// Applying a sync tree that passed the import checks to one space of the
// database, all or nothing: moves, restores, the records of every synced table,
// deletions, the space's name and members, and the repair of references, in one
// transaction. The caller holds the database guard and has copied the tree's
// files in already.
#include <filesystem>
#include <string_view>

#include "core/db/connection.h"
#include "sync/import/import_context.h"
#include "sync/import/record_change_rows.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Adds its counts and warnings to the report the checks started and, on
// success, its `changed` flag and duration. Problems of single files become
// warnings; on an error (AppError Io for the tree, Database, or Other for an
// import that references would leave broken or whose COMMIT fails) the whole
// import has been rolled back and the report means nothing. `changes`, when
// given, gets the change of every record as the import planned it (a sync
// run's listing, without planning the records a second time).
void apply_import(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                  std::string_view writer_machine_id, ImportReport& report, RecordChangeRows* changes = nullptr);

}  // namespace zelt::sync
