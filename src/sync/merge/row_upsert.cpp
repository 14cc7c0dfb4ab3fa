#include "sync/merge/row_upsert.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/tables/row_access.h"

namespace zelt::sync {

namespace {

// Column names come from PRAGMA answers; this guards the statement text should a
// caller ever pass anything else.
void check_column_name(const std::string& name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) throw AppError::other(fmt::format("Not a column name: {}", name));
}

std::string joined(std::span<const std::string> names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

std::string joined(std::span<const std::string_view> names) {
  std::string out;
  for (auto name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

std::vector<std::string> present_columns(const Json& row, std::span<const std::string> local_columns) {
  std::vector<std::string> out;
  if (!row.is_object()) return out;
  // The row's names sorted once, rather than a search through the row per column.
  std::vector<std::string_view> names;
  names.reserve(row.size());
  for (auto it = row.begin(); it != row.end(); ++it) names.push_back(it.key());
  std::sort(names.begin(), names.end());
  for (const auto& column : local_columns)
    if (std::binary_search(names.begin(), names.end(), std::string_view(column))) out.push_back(column);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string sql_placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

namespace {

std::string upsert_sql(const SyncedTable& table, std::span<const std::string> columns) {
  for (const auto& column : columns) check_column_name(column);
  std::string sql =
      fmt::format("INSERT INTO {} ({}) VALUES ({})", table.table, joined(columns), sql_placeholders(columns.size()));
  if (table.upsert_on_key) {
    std::string assignments;
    for (const auto& column : columns) {
      if (table.is_key(column)) continue;
      if (!assignments.empty()) assignments += ", ";
      assignments += fmt::format("{} = excluded.{}", column, column);
    }
    if (assignments.empty())
      sql += fmt::format(" ON CONFLICT({}) DO NOTHING", joined(table.key_columns));
    else
      sql += fmt::format(" ON CONFLICT({}) DO UPDATE SET {}", joined(table.key_columns), assignments);
  } else {
    // The record key of such a table is wider than its primary key: a row that
    // differs only outside the primary key must not fail the whole import.
    sql += " ON CONFLICT DO NOTHING";
  }
  return sql;
}

// The last statement text made on this thread: an import writes one table's
// rows in a row, mostly with the same columns.
// Told apart by what the text is made of, never by the descriptor's address.
struct LastUpsert {
  std::string table;
  bool upsert_on_key = false;
  std::vector<std::string> key_columns;
  std::vector<std::string> columns;
  std::string sql;

  bool made_for(const SyncedTable& t, std::span<const std::string> cols) const {
    return !sql.empty() && table == t.table && upsert_on_key == t.upsert_on_key &&
           std::equal(key_columns.begin(), key_columns.end(), t.key_columns.begin(), t.key_columns.end()) &&
           std::equal(columns.begin(), columns.end(), cols.begin(), cols.end());
  }
};

}  // namespace

std::int64_t upsert_row(db::Connection& conn, const SyncedTable& table, const Json& row,
                        std::span<const std::string> columns) {
  thread_local LastUpsert last;
  if (!last.made_for(table, columns)) {
    last.sql = upsert_sql(table, columns);
    last.table = std::string(table.table);
    last.upsert_on_key = table.upsert_on_key;
    last.key_columns.assign(table.key_columns.begin(), table.key_columns.end());
    last.columns.assign(columns.begin(), columns.end());
  }
  std::vector<std::string_view> names(columns.begin(), columns.end());
  return conn.run(last.sql, row_values_for_columns(row, names));
}

}  // namespace zelt::sync
