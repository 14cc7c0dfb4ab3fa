#pragma once
// Bringing a recently deleted case, manual or piece of knowledge back from its
// copies, together with what was deleted with it: a case with its sub-cases and
// case links, a manual with its knowledge and their links, a piece of knowledge
// with its links. Everything is checked against what the database holds now
// and written in one transaction, and recorded for the sync: the deletion
// (tombstone) goes, and where the deletion had left this computer, a restore
// mark makes the restore win over it on every computer of the space. The
// caller holds the database guard.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/seams.h"
#include "sync/history/deleted_records.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

struct RestoreOutcome {
  std::string title;  // the record's title, or "It"
  std::uint64_t rows = 0;      // rows written back, the record itself included
  std::uint64_t left_out = 0;  // rows that stay deleted
};

// AppError Other "That cannot be brought back." (not a case, manual or piece of
// knowledge), "That is no longer kept: deleted things are kept for 60 days.",
// "It is back already.", "That was deleted at a time more than a day ahead of
// this computer's clock (…)", "That cannot come back now: what it belongs to is
// gone."; Database. Nothing changes on a failure.
RestoreOutcome restore_deleted_record(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                                      std::string_view table, std::string_view record_id,
                                      std::string_view machine_id);

// Whether the space has restore marks; no on any failure.
bool has_space_restores(db::Connection& conn, std::string_view space_id);

// Whether the synced table holds the record named by its id (key values joined
// by "|"); no for a table that is not synced or an id of another shape.
// AppError Database.
bool record_exists_now(db::Connection& conn, std::string_view table, std::string_view record_id);

// The latest copies of the table's records deleted within the table's window of
// the reference time (10 s for link tables, 120 s for the others). AppError
// Database.
std::vector<DeletedRow> related_deleted_copies(db::Connection& conn, std::string_view table,
                                               std::int64_t reference_ms);

// Writes the row's members that are columns of the local table (others are
// dropped silently), updating the row with the same key. The number of rows
// changed; AppError Database.
std::int64_t upsert_row_json(db::Connection& conn, const SyncedTable& table, const Json& row);

}  // namespace zelt::sync
