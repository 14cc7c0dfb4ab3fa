#pragma once
// What the record import reads and writes of the sync bookkeeping: the local
// deletions of records and the stamps remembered as seen. The caller holds the
// database guard and the import's transaction.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "sync/tree/record_files.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// The `deleted_at` of the local deletion of the record, for this space or for
// no space in particular; none when it was not deleted here. AppError Database.
std::optional<std::string> find_tombstone(db::Connection& conn, std::string_view table, std::string_view record_id,
                                          std::string_view space_id);

// The record's row of sync_seen: the stamp remembered (none when NULL) and the
// space it was remembered for.
struct SeenStamp {
  std::optional<std::string> ts;
  std::optional<std::string> space_id;
};
// None when the record was never seen (a failing look-up reads as this).
std::optional<SeenStamp> read_seen_stamp_and_space(db::Connection& conn, std::string_view table, std::string_view record_id);

// Remembers the stamp as the one the record had at this sync.
void stamp_seen(db::Connection& conn, std::string_view space_id, std::string_view table, std::string_view record_id,
                std::string_view stamp);

// How an incoming record stands against its local deletion.
enum class DeletionStanding {
  None,         // not deleted here (a failing look-up reads as this)
  EditIsNewer,  // edited there after the deletion here: the record comes back
  Stands,       // deleted here at least as late as the edit, or a table without stamps
};
DeletionStanding local_deletion(db::Connection& conn, const SyncedTable& table, const Record& record,
                             std::string_view space_id);

}  // namespace zelt::sync
