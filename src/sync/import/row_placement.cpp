/*
 * Decides whether an incoming row may enter the space being imported, and answers small existence
 * questions about moves, users and key columns. The placement test goes from the target space's
 * scope to the other spaces' scopes and, for a team space, ends with the row's foreign keys. Those
 * keys are kept in the scope object, so the same scope should be passed for a whole import.
 */
#include "sync/import/row_placement.h"

#include <algorithm>

#include <fmt/format.h>

#include "sync/tables/record_values.h"

namespace zelt::sync {

namespace {

// The table's declared foreign keys towards synced tables, in the pragma's order.
const std::vector<ForeignKey>& synced_foreign_keys(SpaceScope& scope, db::Connection& conn, const SyncedTable& table) {
  auto found = scope.foreign_keys.find(std::string(table.table));
  // An empty list counts as found too, so a table without references to synced tables is not asked
  // about again.
  if (found != scope.foreign_keys.end()) return found->second;
  std::vector<ForeignKey> keys;
  conn.for_each(fmt::format("PRAGMA foreign_key_list({})", table.table), {}, [&](db::Statement& st) {
    // Columns: id, seq, table, from, to, on_update, on_delete, match.
    const auto* referenced = find_synced_table(st.text(2));
    if (!referenced) return;
    // SQLite gives NULL as the referenced column when the key was declared without one, meaning
    // the parent's primary key; here that is taken to be "id".
    keys.push_back({std::string(referenced->table), st.text(3), st.is_null(4) ? "id" : st.text(4)});
  });
  return scope.foreign_keys.emplace(std::string(table.table), std::move(keys)).first->second;
}

bool refers_to_missing_row(SpaceScope& scope, db::Connection& conn, const SyncedTable& table, const Json& row) {
  for (const auto& key : synced_foreign_keys(scope, conn, table)) {
    auto it = row.find(key.child_column);
    // An absent or NULL reference names no row, so it cannot point to a missing one.
    if (it == row.end() || it->is_null()) continue;
    auto sql = fmt::format("SELECT EXISTS(SELECT 1 FROM {} WHERE {} = ?1)", key.referenced_table,
                           db::quote_identifier(key.referenced_column));
    if (conn.query_int(sql, {json_to_sql_value(*it)}).value_or(0) == 0) return true;
  }
  return false;
}

}  // namespace

bool row_belongs_here(SpaceScope& scope, db::Connection& conn, const SyncedTable& table, const Json& row,
                      const std::set<std::string>& local_columns) {
  if (scope.team_space) {
    // The target space is tested before the others, so a row that falls in the scope of both is
    // accepted here.
    if (incoming_row_in_space(conn, table, row, local_columns, scope.space_id)) return true;
    if (local_columns.count("org_id")) return false;
  }
  for (const auto& other : scope.other_spaces)
    if (incoming_row_in_space(conn, table, row, local_columns, other)) return false;
  if (!scope.team_space) return true;
  // Reached only for a team space and a table without org_id. A row whose references are all
  // present here gives false, as nothing ties it to this space; one missing row among them is
  // enough for true.
  return row.is_object() && refers_to_missing_row(scope, conn, table, row);
}

bool was_moved_out(db::Connection& conn, std::string_view table, std::string_view record_id,
                   std::string_view space_id) {
  return conn
             .query_int(
                 "SELECT EXISTS(SELECT 1 FROM sync_moves WHERE table_name = ?1 AND record_id = ?2 AND from_space = ?3)",
                 {db::Value(table), db::Value(record_id), db::Value(space_id)})
             .value_or(0) != 0;
}

bool any_moved_out(db::Connection& conn, std::string_view table, std::string_view space_id) {
  return conn
             .query_int("SELECT EXISTS(SELECT 1 FROM sync_moves WHERE table_name = ?1 AND from_space = ?2)",
                        {db::Value(table), db::Value(space_id)})
             .value_or(0) != 0;
}

bool user_exists(db::Connection& conn, std::string_view user_id) {
  return conn.query_int("SELECT EXISTS(SELECT 1 FROM users WHERE id = ?1)", {db::Value(user_id)}).value_or(0) != 0;
}

bool lacks_key_columns(std::span<const std::string_view> key_columns, std::span<const std::string> present_columns) {
  // Keys {a, b} with only {a} present give true at b; an empty key list gives false.
  return std::any_of(key_columns.begin(), key_columns.end(), [&](std::string_view key) {
    return std::find(present_columns.begin(), present_columns.end(), key) == present_columns.end();
  });
}

}  // namespace zelt::sync
