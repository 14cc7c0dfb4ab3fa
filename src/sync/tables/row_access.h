#pragma once
// Small row routines the export and the import share. All run on a connection
// the caller holds under the database guard; none takes the guard itself.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// The `ts` stored in sync_seen for the record; none when never seen, NULL, or on
// any database error.
std::optional<std::string> read_seen_stamp(db::Connection& conn, std::string_view table, std::string_view record_id);

// One SQL value per column name, in order: the row's member by json_to_sql_value,
// NULL when absent.
std::vector<db::Value> row_values_for_columns(const Json& row, std::span<const std::string_view> columns);

// "{} = ?" per column, joined with " AND ".
std::string key_where_clause(std::span<const std::string_view> columns);

// Runs one statement with the values bound in order; the number of changed rows.
std::int64_t execute_with_values(db::Connection& conn, std::string_view sql, const std::vector<db::Value>& values);

// The stored row with the given row's key values, every column in the record
// value form; none when no such row is stored.
std::optional<Json> read_row_json(db::Connection& conn, const SyncedTable& table, const Json& row);

// The user that stands for a space: the user whose id is the space id, else the
// first user of that organization, else the space id itself.
std::string find_space_user(db::Connection& conn, std::string_view space_id);

}  // namespace zelt::sync
