#pragma once
// Twins: a local row that holds an incoming record's natural key under another
// id, the same thing made on two computers. The caller holds the database guard;
// table and column names come from the compiled descriptors only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// The first key value of a local row whose natural-key columns hold the row's
// values (a missing member matches NULL); none for a table without a natural
// key. AppError Database.
std::optional<std::string> find_row_by_natural_key(db::Connection& conn, const SyncedTable& table, const Json& row);

// The same for a local row other than `record_id`; none also for a table not
// written with an upsert on its key.
std::optional<std::string> find_other_row_with_natural_key(db::Connection& conn, const SyncedTable& table,
                                                           const Json& row, std::string_view record_id);

// Deletes the local row when the incoming tree's deletion of it beats its last
// local edit (read_tombstone_file); whether it did.
bool delete_if_tree_tombstone_wins(db::Connection& conn, const SyncTree& tree, const SyncedTable& table,
                                   std::string_view record_id);

}  // namespace zelt::sync
