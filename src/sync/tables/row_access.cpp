/*
 * Builds and runs the small statements that find rows by key, seen stamp or space. read_row_json
 * pairs key_where_clause with row_values_for_columns over the same key columns, so that
 * placeholders and values line up. The stamp and user lookups turn database errors into their
 * fallback answer, while the other routines let them through.
 */
#include "sync/tables/row_access.h"

#include "core/error.h"
#include "sync/tables/record_values.h"

namespace zelt::sync {

std::optional<std::string> read_seen_stamp(db::Connection& conn, std::string_view table, std::string_view record_id) {
  try {
    return conn.query_text("SELECT ts FROM sync_seen WHERE table_name = ?1 AND record_id = ?2",
                           {db::Value(table), db::Value(record_id)});
  } catch (const AppError&) {
    return std::nullopt;
  }
}

std::vector<db::Value> row_values_for_columns(const Json& row, std::span<const std::string_view> columns) {
  std::vector<db::Value> values;
  values.reserve(columns.size());
  for (auto column : columns) {
    // A row that is not an object gets NULL for every column, so the result still has one value
    // per column.
    auto it = row.is_object() ? row.find(std::string(column)) : row.end();
    values.push_back(it == row.end() ? db::Value() : json_to_sql_value(*it));
  }
  return values;
}

// The placeholders carry no numbers: for two columns "a = ? AND b = ?" takes its values strictly
// in column order.
std::string key_where_clause(std::span<const std::string_view> columns) {
  std::string out;
  for (auto column : columns) {
    if (!out.empty()) out += " AND ";
    out += column;
    out += " = ?";
  }
  return out;
}

std::int64_t execute_with_values(db::Connection& conn, std::string_view sql, const std::vector<db::Value>& values) {
  return conn.run(sql, values);
}

std::optional<Json> read_row_json(db::Connection& conn, const SyncedTable& table, const Json& row) {
  // Table and column names come from the compiled descriptors only.
  std::string sql = "SELECT * FROM " + std::string(table.table) + " WHERE " + key_where_clause(table.key_columns);
  auto st = conn.prepare_cached(sql);
  st.bind_all(row_values_for_columns(row, table.key_columns));
  // A key value that is absent or null is bound as NULL, which "=" never matches, so the answer is
  // none.
  if (!st.step()) return std::nullopt;
  return statement_row_to_json(st);
}

// One parameter serves both lookups, and a failed query ends like an empty one, with the space id.
std::string find_space_user(db::Connection& conn, std::string_view space_id) {
  try {
    auto id = conn.query_text(
        "SELECT id FROM users WHERE id = ?1 UNION ALL SELECT id FROM users WHERE org_id = ?1 LIMIT 1",
        {db::Value(space_id)});
    if (id) return *id;
  } catch (const AppError&) {
  }
  return std::string(space_id);
}

}  // namespace zelt::sync
