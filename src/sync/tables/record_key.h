#pragma once
// The record key (record id) that names a row in every sync file, trigger and
// report, and the stamp a record file carries.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// The values of the table's key columns, in order, joined with "|": a string as
// it is, any other value as its compact JSON. None when a key column is absent
// from the row or null.
std::optional<std::string> record_key(const SyncedTable& table, const Json& row);

// The record id split at every "|" as a key row: each key column, in order, with
// its part as text. None when the parts are not as many as the key columns.
std::optional<Json> key_row_of_record_id(const SyncedTable& table, std::string_view record_id);

// The row's value of the table's timestamp column when it is a string; none when
// the table has no such column or the value is absent, null or not a string.
std::optional<std::string> record_stamp(const SyncedTable& table, const Json& row);

}  // namespace zelt::sync
