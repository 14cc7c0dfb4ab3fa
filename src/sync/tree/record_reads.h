#pragma once
// Reading the other versions of one record during an import: its base version,
// and whether the incoming tree deletes it.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tree/base_reader.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// The `row` of the record file of the base tree; none without a reader, without
// the file, or when the file does not read as a record.
std::optional<Json> read_record_file(const BaseReader& base, const SyncedTable& table, std::string_view record_id);

// Whether the incoming tree holds a deletion of this record that beats the local
// row: the deletion is at least as late as the local row's stamp (either
// unreadable counts as the epoch; a tie goes to the deletion), or the table has
// no stamps. False without a readable tombstone naming this record, for a table
// with more than one key column, and without a local row. AppError Database
// when the local row cannot be read.
bool read_tombstone_file(const SyncTree& tree, db::Connection& conn, const SyncedTable& table,
                         std::string_view record_id);

}  // namespace zelt::sync
