#pragma once
// A table's declared references to other rows, read from the database's own
// answers, and whether the row a reference names is there. The caller holds
// the database guard.
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/scope_tests.h"

namespace zelt::sync {

// Every foreign key of the table ("PRAGMA foreign_key_list"), in the pragma's
// order; the referenced column is "id" where the database names none. AppError
// Database.
std::vector<ForeignKey> list_foreign_keys(db::Connection& conn, std::string_view table);

// Whether the referenced table holds a row whose referenced column equals the
// value. AppError Database.
bool referenced_row_exists(db::Connection& conn, const ForeignKey& key, const Json& value);

}  // namespace zelt::sync
