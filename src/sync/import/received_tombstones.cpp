#include "sync/import/received_tombstones.h"

#include <fmt/format.h>

#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/import/restore_rules.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

std::int64_t ms(std::string_view text) { return parse_timestamp_millis(text).value_or(0); }

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Whether the local row was edited after the deletion; a missing or unreadable
// stamp counts as the epoch.
bool edited_after(const SyncedTable& table, const Json& local_row, std::string_view deleted_at) {
  if (!table.timestamp_column) return false;
  auto stamp = record_stamp(table, local_row);
  return (stamp ? ms(*stamp) : 0) > ms(deleted_at);
}

void delete_local_row(db::Connection& conn, const SyncedTable& table, const Json& key_row,
                      const Tombstone& tombstone) {
  execute_with_values(conn,
                      fmt::format("DELETE FROM {} WHERE {}", table.table, key_where_clause(table.key_columns)),
                      row_values_for_columns(key_row, table.key_columns));
  // "Recently deleted" names the computer the deletion came from.
  if (tombstone.machine) {
    conn.run(
        "UPDATE deleted_records SET machine_id = ?1 WHERE id = (SELECT max(id) FROM deleted_records "
        "WHERE table_name = ?2 AND record_id = ?3) AND machine_id IS NULL",
        {db::Value(*tombstone.machine), db::Value(table.table), db::Value(tombstone.id)});
  }
}

// Replaces the row the table's delete trigger wrote a moment before, if any.
void store_tombstone(db::Connection& conn, const SyncedTable& table, const Tombstone& tombstone,
                     std::string_view space_id) {
  conn.run(
      "INSERT OR REPLACE INTO sync_tombstones (table_name, record_id, deleted_at, machine_id, carried, space_id) "
      "VALUES (?1, ?2, ?3, ?4, 1, ?5)",
      {db::Value(table.table), db::Value(tombstone.id), db::Value(tombstone.deleted_at),
       db::Value(tombstone.machine), db::Value(space_id)});
  conn.run("DELETE FROM sync_seen WHERE table_name = ?1 AND record_id = ?2",
           {db::Value(table.table), db::Value(tombstone.id)});
}

}  // namespace

void apply_received_tombstones(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                               const SpaceScope& scope, ImportReport& report) {
  for (const auto& path : list_files_under(tree, "tombstones")) {
    if (!ends_with(path, ".json")) continue;
    const auto bytes = read_text_under(tree, path);
    Tombstone tombstone;
    try {
      tombstone = parse_tombstone_json(bytes);
    } catch (const std::exception& e) {
      report.warnings.push_back(fmt::format("Unreadable tombstone {}: {}", path, e.what()));
      continue;
    }
    const SyncedTable* table = find_synced_table(tombstone.table);
    if (!table) {
      report.warnings.push_back(fmt::format("Tombstone {} names an unknown table", path));
      continue;
    }
    auto key = key_row_of_record_id(*table, tombstone.id);
    if (!key) {
      report.warnings.push_back(fmt::format("Tombstone {} has a malformed id", path));
      continue;
    }
    // Chats travel only with the personal space; a repository writes only into its own space.
    if ((scope.team_space && table->chat_table) ||
        check_row_scope(scope, conn, *table, row_values_for_columns(*key, table->key_columns))) {
      ++report.left_out_of_space;
      continue;
    }
    if (restored_after_deletion(conn, clock, tree, table->table, tombstone.id, tombstone.deleted_at)) continue;

    auto local = read_row_json(conn, *table, *key);
    if (!local) {
      ++report.tombstones_stored;
    } else if (edited_after(*table, *local, tombstone.deleted_at)) {
      ++report.edits_kept_over_delete;
      continue;
    } else {
      delete_local_row(conn, *table, *key, tombstone);
      ++report.tombstones_applied;
    }
    store_tombstone(conn, *table, tombstone, scope.space_id);
  }
}

}  // namespace zelt::sync
