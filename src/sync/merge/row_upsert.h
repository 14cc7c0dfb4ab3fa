#pragma once
// Writing an incoming or merged row back into its synced table.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// The row's member names that are columns of the local table, in ascending byte
// order. The names are taken from `local_columns` (the table's PRAGMA answer),
// so no text of an incoming file ever reaches SQL.
std::vector<std::string> present_columns(const Json& row, std::span<const std::string> local_columns);

// n question marks joined by ", ".
std::string sql_placeholders(std::size_t n);

// Inserts the row's values for the given columns (absent members as NULL); an
// existing row with the same key gets the non-key columns updated. For a table
// without upsert on its key (case links, whose primary key is narrower than
// their record key) an existing row is kept as it is. The columns must be the
// table's own column names (present_columns). Gives the number of rows changed;
// AppError Database on failure.
std::int64_t upsert_row(db::Connection& conn, const SyncedTable& table, const Json& row,
                        std::span<const std::string> columns);

}  // namespace zelt::sync
