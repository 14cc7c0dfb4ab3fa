#pragma once
// Setting aside what an import's own clean-up deletes: the deletions recorded
// by the delete triggers (sync_tombstones) and the Recently-deleted rows
// (deleted_records, deleted_case_chats). A clean-up that removes rows this
// computer merely cannot keep must not travel to others as deletions, nor show
// up in Recently deleted. Runs inside the import's transaction; the caller holds
// the database guard.
#include <cstdint>
#include <limits>

#include "core/db/connection.h"

namespace zelt::sync {

// What the two Recently-deleted tables held before the clean-up.
struct DeletionMarks {
  std::int64_t deleted_case_chats = 0;  // max(rowid) of deleted_case_chats, 0 when empty
  std::int64_t deleted_records = 0;     // max(id) of deleted_records, 0 when empty
};

// Copies the current sync_tombstones keys with their deleted_at into the
// temporary table deletions_before and takes the two marks. AppError Database.
DeletionMarks snapshot_tombstones(db::Connection& conn);

// Deletes the sync_tombstones rows that were not there, with the same
// deleted_at, at the snapshot, empties the snapshot, and deletes the
// Recently-deleted rows above the marks. AppError Database.
void restore_tombstones(db::Connection& conn, const DeletionMarks& marks);

// A deleted_records mark taken on failure: restoring it does nothing.
inline constexpr std::int64_t kNoDeletedRecordsMark = std::numeric_limits<std::int64_t>::max();

// The largest id of deleted_records (0 when empty), or kNoDeletedRecordsMark
// when it cannot be read.
std::int64_t deleted_records_mark(db::Connection& conn);

// Deletes the deleted_records rows above the mark; nothing for
// kNoDeletedRecordsMark. AppError Database.
void restore_deleted_records_mark(db::Connection& conn, std::int64_t mark);

}  // namespace zelt::sync
