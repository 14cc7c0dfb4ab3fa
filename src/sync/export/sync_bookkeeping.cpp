/*
 * Writes the sync bookkeeping after an export or import. Each writer hands its list, one SQL
 * statement and a binding function to run_for_each, which applies the list as a whole or not at
 * all. The tombstone query of the record export reads these tables again, so the space ids written
 * here decide which later deletions concern a space.
 */
#include "sync/export/sync_bookkeeping.h"

#include "core/error.h"

namespace zelt::sync {

namespace {

// Runs `each` for every item inside one transaction with one prepared statement.
template <class Item, class Bind>
void run_for_each(db::Connection& conn, const std::vector<Item>& items, std::string_view sql, Bind bind) {
  if (items.empty()) return;
  // Leaving this function by an exception before the commit undoes the items already run.
  db::Transaction tx(conn);
  auto statement = conn.prepare(sql);
  for (const auto& item : items) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    statement.reset();
    bind(statement, item);
    while (statement.step()) {
    }
  }
  tx.commit();
}

}  // namespace

// IS NOT treats null as a value: a stored null space_id against 'a' counts as different and is
// updated, where <> would give null and skip the row.
void upsert_seen_rows(db::Connection& conn, const std::vector<SeenRow>& rows, std::string_view space_id) {
  run_for_each(conn, rows,
               "INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES (?1, ?2, ?3, ?4) "
               "ON CONFLICT(table_name, record_id) DO UPDATE SET ts = excluded.ts, space_id = excluded.space_id "
               // A stamp that stands as it is costs no page write.
               "WHERE sync_seen.ts IS NOT excluded.ts OR sync_seen.space_id IS NOT excluded.space_id",
               [&](db::Statement& s, const SeenRow& row) {
                 s.bind_all({db::Value(row.table), db::Value(row.record_id), db::Value(row.stamp),
                             db::Value(space_id)});
               });
}

void delete_seen_rows(db::Connection& conn, const std::vector<RecordRef>& removals) {
  run_for_each(conn, removals, "DELETE FROM sync_seen WHERE table_name = ?1 AND record_id = ?2",
               [](db::Statement& s, const RecordRef& r) {
                 s.bind_all({db::Value(r.table), db::Value(r.record_id)});
               });
}

// A deletion of no space becomes this space's here, so the tombstone query, which takes only rows
// of no space or of its own, stops finding it for other spaces.
void mark_tombstones_carried(db::Connection& conn, const std::vector<RecordRef>& tombstones,
                             std::string_view space_id) {
  run_for_each(conn, tombstones,
               "UPDATE sync_tombstones SET carried = 1, space_id = ?3 WHERE table_name = ?1 AND record_id = ?2",
               [&](db::Statement& s, const RecordRef& r) {
                 s.bind_all({db::Value(r.table), db::Value(r.record_id), db::Value(space_id)});
               });
}

// There is one row per record, not per space: sent for 'a' and then for 'b', a record stays listed
// for 'b' alone.
void mark_records_bundled(db::Connection& conn, const std::vector<RecordRef>& records, std::string_view space_id) {
  run_for_each(conn, records,
               "INSERT INTO sync_bundle_sent (table_name, record_id, space_id) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(table_name, record_id) DO UPDATE SET space_id = excluded.space_id "
               // A record sent before for the same space costs no page write.
               "WHERE sync_bundle_sent.space_id IS NOT excluded.space_id",
               [&](db::Statement& s, const RecordRef& r) {
                 s.bind_all({db::Value(r.table), db::Value(r.record_id), db::Value(space_id)});
               });
}

// The file step runs without the database guard, so a record can be deleted again between
// collecting the list and this call; comparing deleted_at keeps that newer row from matching.
void delete_stale_tombstones(db::Connection& conn, const std::vector<StaleTombstone>& tombstones) {
  run_for_each(conn, tombstones,
               "DELETE FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2 AND deleted_at = ?3",
               [](db::Statement& s, const StaleTombstone& t) {
                 s.bind_all({db::Value(t.table), db::Value(t.record_id), db::Value(t.deleted_at)});
               });
}

// On a no, export_restores returns before it queries the table, as selecting from a missing one
// would fail the export.
bool restores_table_exists(db::Connection& conn) {
  try {
    auto v = conn.query_int("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)",
                            {db::Value("sync_restores")});
    return v && *v != 0;
  } catch (const AppError&) {
    return false;
  }
}

}  // namespace zelt::sync
