#pragma once
// The two database helpers of the set-up steps and the migrations.
#include <string>
#include <string_view>
#include <vector>

#include "core/db/slot.h"

namespace zelt {

// Takes the guard and runs the statements of `sql` one after another on the
// slot's connection, stopping at the first failure (whose AppError it throws).
// No transaction is opened: statements before the failing one stay applied.
// Never call it while holding the guard; use Connection::exec_batch there.
void execute_sql_batch(db::DatabaseSlot& slot, std::string_view sql);

// The table's column names in declaration order; empty when the table does not
// exist. The caller holds the guard.
std::vector<std::string> table_columns(db::Connection& conn, std::string_view table);

}  // namespace zelt
