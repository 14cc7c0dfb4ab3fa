/*
 * Looks up local rows by the natural key of an incoming row, and deletes a local row when the
 * tree's tombstone for it wins. The look-ups build their SQL from the table's descriptor and bind
 * the row's values in the order of natural_key_columns, which must stay the order of the
 * placeholders.
 */
#include "sync/import/record_twins.h"

#include <fmt/format.h>

#include "sync/tree/record_reads.h"
#include "sync/tables/row_access.h"

namespace zelt::sync {

namespace {

// Compares with IS because in SQL NULL = NULL is not true, so a key with a null part would never
// match. Columns a and b give "a IS ? AND b IS ?".
std::string natural_key_condition(const SyncedTable& table) {
  std::string out;
  for (auto column : table.natural_key_columns) {
    if (!out.empty()) out += " AND ";
    out += fmt::format("{} IS ?", column);
  }
  return out;
}

std::string joined_keys(const SyncedTable& table) {
  std::string out;
  for (auto column : table.key_columns) {
    if (!out.empty()) out += ", ";
    out += column;
  }
  return out;
}

std::optional<std::string> first_value_text(db::Connection& conn, std::string_view sql,
                                            const std::vector<db::Value>& values) {
  auto st = conn.prepare_cached(sql);
  st.bind_all(values);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

}  // namespace

std::optional<std::string> find_row_by_natural_key(db::Connection& conn, const SyncedTable& table, const Json& row) {
  // Without natural key columns the WHERE clause would be empty and the statement invalid.
  if (table.natural_key_columns.empty()) return std::nullopt;
  auto sql = fmt::format("SELECT {} FROM {} WHERE {} LIMIT 1", joined_keys(table), table.table,
                         natural_key_condition(table));
  return first_value_text(conn, sql, row_values_for_columns(row, table.natural_key_columns));
}

std::optional<std::string> find_other_row_with_natural_key(db::Connection& conn, const SyncedTable& table,
                                                           const Json& row, std::string_view record_id) {
  if (table.natural_key_columns.empty() || !table.upsert_on_key) return std::nullopt;
  const auto first_key = table.key_columns[0];
  auto sql = fmt::format("SELECT {} FROM {} WHERE {} AND {} IS NOT ? LIMIT 1", first_key, table.table,
                         natural_key_condition(table), first_key);
  auto values = row_values_for_columns(row, table.natural_key_columns);
  // The id is bound last because its placeholder follows those of the natural key.
  values.emplace_back(record_id);
  return first_value_text(conn, sql, values);
}

bool delete_if_tree_tombstone_wins(db::Connection& conn, const SyncTree& tree, const SyncedTable& table,
                                   std::string_view record_id) {
  if (!read_tombstone_file(tree, conn, table, record_id)) return false;
  conn.run(fmt::format("DELETE FROM {} WHERE {} = ?1", table.table, table.key_columns[0]), {db::Value(record_id)});
  return true;
}

}  // namespace zelt::sync
