#pragma once
// Bringing the record files of one synced table (records/<table>/*.json) into
// the local database: each file is checked, placed in the space being imported
// or left out, related to the local rows by key, natural key and deletion,
// decided and merged, and counted into the import's report.
//
// Runs inside the caller's transaction (foreign keys deferred) on a connection
// held under the database guard; it never locks. Any error (an unreadable
// listed file, a database error) ends it with that error, and the caller rolls
// the whole import back; problems of single files become warnings.
#include <filesystem>
#include <string_view>

#include "core/db/connection.h"
#include "sync/import/import_context.h"
#include "sync/import/record_change_rows.h"
#include "sync/tables/scope_tests.h"
#include "sync/space/sync_reports.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// `writer_machine` is the id of the computer that wrote the tree, stored with
// conflicts. A chat table is left out of a team space whole; a table without
// record files gets no per_table entry. `changes`, when given, notes each
// record's change from the plan the import carries out.
void merge_table_records(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                         const SyncedTable& table, std::string_view writer_machine, SpaceScope& scope,
                         ImportReport& report, RecordChangeRows* changes = nullptr);

}  // namespace zelt::sync
