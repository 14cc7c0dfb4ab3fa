#include "sync/tables/foreign_keys.h"

#include <fmt/format.h>

#include "sync/tables/record_values.h"

namespace zelt::sync {

std::vector<ForeignKey> list_foreign_keys(db::Connection& conn, std::string_view table) {
  std::vector<ForeignKey> keys;
  conn.for_each(fmt::format("PRAGMA foreign_key_list({})", db::quote_identifier(table)), {},
                [&](db::Statement& st) {
                  // Columns: id, seq, table, from, to, on_update, on_delete, match.
                  keys.push_back({st.text(2), st.text(3), st.is_null(4) ? std::string("id") : st.text(4)});
                });
  return keys;
}

bool referenced_row_exists(db::Connection& conn, const ForeignKey& key, const Json& value) {
  // Both names come from the database's own answer about its schema.
  auto sql = fmt::format("SELECT EXISTS(SELECT 1 FROM {} WHERE {} = ?1)", db::quote_identifier(key.referenced_table),
                         db::quote_identifier(key.referenced_column));
  return conn.query_int(sql, {json_to_sql_value(value)}).value_or(0) != 0;
}

}  // namespace zelt::sync
