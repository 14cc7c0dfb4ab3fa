/*
 * Walks the tree's restored/ files, drops those that do not concern this space, and sets each
 * remaining restore against the local deletion in sync_tombstones. A restore that is late enough
 * removes that deletion; whether or not it does, it is then offered to sync_restores, which keeps
 * the latest one for each record. Only lifted deletions are counted and only lifted cases are
 * returned.
 */
#include "sync/import/received_restores.h"

#include <fmt/format.h>

#include "core/error.h"
#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

std::optional<std::string> local_deletion(db::Connection& conn, std::string_view table, std::string_view id) {
  try {
    return conn.query_text("SELECT deleted_at FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2",
                           {db::Value(table), db::Value(id)});
  } catch (const AppError&) {
    return std::nullopt;  // read as not deleted here
  }
}

}  // namespace

std::vector<std::string> apply_received_restores(db::Connection& conn, const SyncTree& tree,
                                                 const SpaceScope& scope, SystemTime now, ImportReport& report) {
  std::vector<std::string> restored_cases;
  for (const auto& path : list_files_under(tree, "restored")) {
    if (!path.ends_with(".json")) continue;
    const auto bytes = read_text_under(tree, path);
    RestoreFile restore;
    try {
      restore = parse_restore_json(bytes);
    } catch (const std::exception& e) {
      report.warnings.push_back(fmt::format("Unreadable restore {}: {}", path, e.what()));
      continue;
    }
    const SyncedTable* table = find_synced_table(restore.table);
    if (!table) continue;
    auto key = key_row_of_record_id(*table, restore.id);
    // A restore stamped ahead of `now` is not stored either, so a later import can still take it
    // up from the tree.
    if (!key || !is_not_in_future(restore.restored_at, now)) continue;
    // Chats travel only with the personal space.
    if (scope.team_space && table->chat_table) continue;
    // A result here means the row belongs outside the scope's space; the id was turned into key
    // values above so that tables with several key columns can be tested too.
    if (check_row_scope(scope, conn, *table, row_values_for_columns(*key, table->key_columns))) continue;

    // Equal times favour the restore: a deletion at 10:00 is lifted by a restore at 10:00 but not
    // by one at 09:59.
    if (auto deleted_at = local_deletion(conn, table->table, restore.id);
        deleted_at && millis_or_epoch(restore.restored_at) >= millis_or_epoch(*deleted_at)) {
      conn.run("DELETE FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2",
               {db::Value(table->table), db::Value(restore.id)});
      ++report.restores_applied;
      if (table->table == "investigations") restored_cases.push_back(restore.id);
    }
    // A stored restore is replaced only by a strictly later one.
    conn.run(
        "INSERT INTO sync_restores (table_name, record_id, restored_at, machine_id, space_id) VALUES (?1, ?2, ?3, ?4, ?5)\n"
        "ON CONFLICT(table_name, record_id) DO UPDATE SET restored_at = excluded.restored_at, machine_id = "
        "excluded.machine_id, space_id = excluded.space_id\n"
        "WHERE julianday(excluded.restored_at) > julianday(sync_restores.restored_at)",
        {db::Value(table->table), db::Value(restore.id), db::Value(restore.restored_at), db::Value(restore.machine),
         db::Value(scope.space_id)});
  }
  return restored_cases;
}

}  // namespace zelt::sync
