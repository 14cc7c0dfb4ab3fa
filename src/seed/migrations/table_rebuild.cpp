/*
 * Swaps a table for a redefined copy, with a caller typically editing the stored definition in
 * between. Dropping the old table also drops its indexes and triggers, which are not made again
 * here.
 */
#include "seed/migrations/table_rebuild.h"

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::migrations {

std::optional<std::string> stored_create_sql(db::Connection& conn, std::string_view table) {
  return conn.query_text("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", {std::string(table)});
}

void rebuild_table_from_schema(db::Connection& conn, std::string_view table, std::string_view definition) {
  const std::string temporary = fmt::format("{}__rebuild", table);
  // The name is cut off and replaced: "CREATE TABLE t (a)" becomes "CREATE TABLE t__rebuild (a)".
  // A definition with a quoted name is refused.
  const std::string prefix = fmt::format("CREATE TABLE {}", table);
  if (!definition.starts_with(prefix))
    throw AppError::other(fmt::format("{}: the stored CREATE does not start with `{}`", table, prefix));

  std::string columns;
  // Naming the columns on both sides keeps values in place if the new definition orders them
  // differently.
  for (const auto& column : conn.table_columns(table)) {
    if (!columns.empty()) columns += ", ";
    columns += db::quote_identifier(column);
  }

  db::Transaction tx(conn);
  conn.exec_batch(fmt::format(
      "DROP TABLE IF EXISTS {0};\n"
      "CREATE TABLE {0}{1};\n"
      "INSERT INTO {0} ({2}) SELECT {2} FROM {3};\n"
      "DROP TABLE {3};\n"
      "ALTER TABLE {0} RENAME TO {3};",
      temporary, definition.substr(prefix.size()), columns, table));
  tx.commit();
}

}  // namespace zelt::migrations
