/*
 * Looks up and writes the rows of sync_tombstones and sync_seen that belong to one record, found
 * by its table name and id. local_deletion builds on find_tombstone to weigh an incoming edit
 * against a deletion made here. What stamp_seen writes is what read_seen_stamp_and_space gives
 * back at a later sync.
 */
#include "sync/import/import_bookkeeping.h"

#include "core/error.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

std::optional<std::string> find_tombstone(db::Connection& conn, std::string_view table, std::string_view record_id,
                                          std::string_view space_id) {
  return conn.query_text(
      "SELECT deleted_at FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2 AND (space_id IS NULL OR "
      "space_id = ?3)",
      {db::Value(table), db::Value(record_id), db::Value(space_id)});
}

std::optional<SeenStamp> read_seen_stamp_and_space(db::Connection& conn, std::string_view table, std::string_view record_id) {
  try {
    // The query does not filter by space: there is one row per table and record, so the space is
    // handed back for the caller to compare.
    auto st = conn.prepare_cached("SELECT ts, space_id FROM sync_seen WHERE table_name = ?1 AND record_id = ?2");
    st.bind_all({db::Value(table), db::Value(record_id)});
    if (!st.step()) return std::nullopt;
    return SeenStamp{st.optional_text(0), st.optional_text(1)};
  } catch (const AppError&) {
    return std::nullopt;
  }
}

void stamp_seen(db::Connection& conn, std::string_view space_id, std::string_view table, std::string_view record_id,
                std::string_view stamp) {
  // The upsert needs a unique key on table_name and record_id. A record stamped for a second space
  // takes over the row instead of gaining another.
  conn.run(
      "INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES (?1, ?2, ?3, ?4) ON CONFLICT(table_name, "
      "record_id) DO UPDATE SET ts = excluded.ts, space_id = excluded.space_id",
      {db::Value(table), db::Value(record_id), db::Value(stamp), db::Value(space_id)});
}

DeletionStanding local_deletion(db::Connection& conn, const SyncedTable& table, const Record& record,
                             std::string_view space_id) {
  std::optional<std::string> deleted_at;
  try {
    deleted_at = find_tombstone(conn, table.table, record.id, space_id);
  } catch (const AppError&) {
    return DeletionStanding::None;
  }
  if (!deleted_at) return DeletionStanding::None;
  // The edit must be strictly later: a deletion at 10:00:00.000 gives way to an edit at
  // 10:00:00.001, but stands against one at 10:00:00.000. A record without a stamp cannot win.
  if (table.timestamp_column && record.ts && millis_or_epoch(*deleted_at) < millis_or_epoch(*record.ts))
    return DeletionStanding::EditIsNewer;
  return DeletionStanding::Stands;
}

}  // namespace zelt::sync
