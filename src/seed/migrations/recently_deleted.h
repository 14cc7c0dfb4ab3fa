#pragma once
// The triggers that keep a copy of each row deleted from the tables a restore
// can bring back (a case and its links, a manual, a piece of knowledge and its
// links) in `deleted_records`, and note the chats a deleted case unbinds.
// They are dropped before the other steps and made again after them from the
// tables' columns as they are then, so a copy always holds every column.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

// The JSON object of the deleted row `OLD` with every column in order (a BLOB
// value as null). Columns go in groups of 40, the first into json_object and
// each further group through json_set, to stay within SQLite's limit on
// function arguments.
std::string deleted_row_json_expression(const std::vector<std::string>& columns);

// "DROP TRIGGER IF EXISTS keep_deleted_<table>;" and the AFTER DELETE trigger
// that writes the row to `deleted_records`.
std::string keep_deleted_trigger_sql(std::string_view table, std::span<const std::string_view> key_columns,
                                     const std::vector<std::string>& columns);

void drop_recently_deleted_triggers(MigrationRun& run);
void make_recently_deleted_triggers(MigrationRun& run);

}  // namespace zelt::migrations
