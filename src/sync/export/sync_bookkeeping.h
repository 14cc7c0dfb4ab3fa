#pragma once
// What an export or import records about the rows and files it carried: the
// stamps of sync_seen, the deletions of sync_tombstones, and the records that
// bundles sent. Each writer runs one transaction (nothing for an empty list)
// and rolls back on a failure. The caller holds the database guard.
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "sync/export/export_context.h"

namespace zelt::sync {

// Inserts or updates (table_name, record_id) → ts, space_id.
void upsert_seen_rows(db::Connection& conn, const std::vector<SeenRow>& rows, std::string_view space_id);
void delete_seen_rows(db::Connection& conn, const std::vector<RecordRef>& removals);
// Marks the deletions carried, for this space.
void mark_tombstones_carried(db::Connection& conn, const std::vector<RecordRef>& tombstones,
                             std::string_view space_id);
// Records what a bundle carried for the space (sync_bundle_sent), kept apart
// from sync_seen: it only makes the later deletions of these records concern
// the space.
void mark_records_bundled(db::Connection& conn, const std::vector<RecordRef>& records, std::string_view space_id);
// Deletes deletions whose record lives again; a deletion made again since (a
// newer deleted_at) stays.
void delete_stale_tombstones(db::Connection& conn, const std::vector<StaleTombstone>& tombstones);

// Whether the database has the table sync_restores; no on any failure.
bool restores_table_exists(db::Connection& conn);

}  // namespace zelt::sync
