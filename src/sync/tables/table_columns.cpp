/*
 * Looks for the column in the list the connection reports; an AppError there becomes false, while
 * other exceptions reach the caller.
 */
#include "sync/tables/table_columns.h"

#include <algorithm>

#include "core/error.h"

namespace zelt::sync {

bool table_has_column(db::Connection& conn, std::string_view table, std::string_view column) {
  try {
    const auto columns = conn.table_columns(table);
    return std::ranges::find(columns, column) != columns.end();
  } catch (const AppError&) {
    return false;
  }
}

}  // namespace zelt::sync
