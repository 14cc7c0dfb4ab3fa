/*
 * Lets a clean-up delete rows without leaving a record of it: snapshot_tombstones must run before
 * it and restore_tombstones after it, on the same connection, since the snapshot is a temporary
 * table that other connections cannot see. Tombstones are copied with their times, whereas for the
 * Recently-deleted tables a highest id is enough, as rows above it count as new. The last two
 * functions do only this second part, for deleted_records alone.
 */
#include "sync/import/deletion_marks.h"

#include "core/error.h"

namespace zelt::sync {

DeletionMarks snapshot_tombstones(db::Connection& conn) {
  // The index serves restore_tombstones, which looks up each row of sync_tombstones in the
  // snapshot.
  conn.exec_batch(
      "CREATE TEMP TABLE IF NOT EXISTS deletions_before (table_name TEXT NOT NULL, record_id TEXT NOT NULL, "
      "deleted_at TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS temp.deletions_before_key ON deletions_before (table_name, record_id);"
      // A snapshot left by an import that ended early must not hide new deletions.
      "DELETE FROM temp.deletions_before;"
      "INSERT INTO temp.deletions_before (table_name, record_id, deleted_at) "
      "SELECT table_name, record_id, deleted_at FROM sync_tombstones;");
  DeletionMarks marks;
  marks.deleted_case_chats = conn.query_int("SELECT coalesce(max(rowid), 0) FROM deleted_case_chats").value_or(0);
  marks.deleted_records = conn.query_int("SELECT coalesce(max(id), 0) FROM deleted_records").value_or(0);
  return marks;
}

void restore_tombstones(db::Connection& conn, const DeletionMarks& marks) {
  conn.exec_batch(
      "DELETE FROM sync_tombstones WHERE NOT EXISTS (SELECT 1 FROM temp.deletions_before d "
      "WHERE d.table_name = sync_tombstones.table_name AND d.record_id = sync_tombstones.record_id "
      "AND d.deleted_at = sync_tombstones.deleted_at);"
      "DELETE FROM temp.deletions_before;");
  conn.run("DELETE FROM deleted_case_chats WHERE rowid > ?1", {db::Value(marks.deleted_case_chats)});
  conn.run("DELETE FROM deleted_records WHERE id > ?1", {db::Value(marks.deleted_records)});
}

std::int64_t deleted_records_mark(db::Connection& conn) {
  try {
    return conn.query_int("SELECT coalesce(max(id), 0) FROM deleted_records").value_or(0);
  } catch (const AppError&) {
    // Returning 0 here would make the later restore delete every row with a positive id.
    return kNoDeletedRecordsMark;
  }
}

void restore_deleted_records_mark(db::Connection& conn, std::int64_t mark) {
  if (mark == kNoDeletedRecordsMark) return;
  conn.run("DELETE FROM deleted_records WHERE id > ?1", {db::Value(mark)});
}

}  // namespace zelt::sync
