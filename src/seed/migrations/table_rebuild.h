#pragma once
// Replacing a table by one made from a new definition, keeping its rows: the
// way to change what ALTER TABLE cannot (a constraint of a column).
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::migrations {

// The table's definition as SQLite stores it ("CREATE TABLE <name> ...",
// without IF NOT EXISTS); none when the table does not exist.
std::optional<std::string> stored_create_sql(db::Connection& conn, std::string_view table);

// Makes "<table>__rebuild" from `definition` (which must begin "CREATE TABLE
// <table>"), copies every column's values into it, drops the table and gives
// the new one its name, all in one transaction. On failure the old table
// stays as it was and the error is thrown.
void rebuild_table_from_schema(db::Connection& conn, std::string_view table, std::string_view definition);

}  // namespace zelt::migrations
