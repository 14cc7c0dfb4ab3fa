#pragma once
// Whether a table has a column, for steps that must also run on databases made
// before the column was added. The caller holds the database guard.
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// The column names of "PRAGMA table_info"; false for a missing table and when
// the statement fails. `table` is a compiled constant.
bool table_has_column(db::Connection& conn, std::string_view table, std::string_view column);

}  // namespace zelt::sync
