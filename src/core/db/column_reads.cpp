/*
 * Checks the storage class before reading an integer column, because SQLite would otherwise
 * convert text or a real silently. The nullable form answers NULL itself and delegates the rest.
 */
#include "core/db/column_reads.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::db {

std::int64_t required_integer(const db::Statement& row, int i) {
  const int type = row.column_type(i);
  // NULL counts as another type here and throws too.
  if (type != SQLITE_INTEGER)
    throw AppError::database(
        fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(type), i, row.column_name(i)),
        SQLITE_MISMATCH, SQLITE_MISMATCH);
  return row.integer(i);
}

std::optional<std::int64_t> nullable_integer(const db::Statement& row, int i) {
  if (row.is_null(i)) return std::nullopt;
  return required_integer(row, i);
}

}  // namespace zelt::db
