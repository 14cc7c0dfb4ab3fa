#pragma once
// The AFTER DELETE trigger of each synced table that records the deletion in
// `sync_tombstones`, so that the sync carries it to the other computers.
#include <string>

#include "core/db/connection.h"
#include "sync/tables/synced_tables.h"

namespace zelt {

// The key of the deleted row: each key column as "old.<column>", several joined
// with " || '|' || " (the record key's text form).
std::string tombstone_key_expression(const sync::SyncedTable& table);
// "CREATE TRIGGER IF NOT EXISTS sync_tomb_<table> AFTER DELETE ON <table> BEGIN ..."
std::string tombstone_trigger_sql(const sync::SyncedTable& table);
// Makes the trigger of every descriptor, in descriptor order; throws on the first failure.
void create_tombstone_triggers(db::Connection& conn);

}  // namespace zelt
