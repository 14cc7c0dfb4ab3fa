/*
 * Runs a script under its own guard, or reads column names on a connection the caller holds.
 */
#include "seed/sql_batch.h"

namespace zelt {

void execute_sql_batch(db::DatabaseSlot& slot, std::string_view sql) {
  db::DatabaseGuard guard(slot);
  guard.conn().exec_batch(sql);
}

std::vector<std::string> table_columns(db::Connection& conn, std::string_view table) {
  return conn.table_columns(table);
}

}  // namespace zelt
