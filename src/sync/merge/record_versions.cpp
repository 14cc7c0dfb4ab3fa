/*
 * Stores the current database row of a record as JSON in the versions table, unless the newest
 * version already holds the same text. The record id is split into key values, the row is read by
 * them, and its sorted JSON is compared and inserted. Callers must run it before they change or
 * delete the row, since it reads what is stored at that moment.
 */
#include "sync/merge/record_versions.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/time.h"
#include "sync/tables/record_key.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

namespace {

std::optional<std::string> newest_version(db::Connection& conn, std::string_view space_id, std::string_view table,
                                          std::string_view record_id) {
  try {
    // rowid breaks the tie between versions taken in the same millisecond, so the later insert
    // counts as the newest.
    return conn.query_text(
        "SELECT content FROM versions WHERE org_id = ?1 AND kind = 'record' AND table_name = ?2 AND record_id = ?3 "
        "ORDER BY taken_at DESC, rowid DESC LIMIT 1",
        {db::Value(space_id), db::Value(table), db::Value(record_id)});
  } catch (const AppError&) {
    return std::nullopt;  // as if there were no earlier version
  }
}

}  // namespace

bool snapshot_record_version(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                             std::string_view table_name, std::string_view record_id, std::string_view reason) {
  const SyncedTable* table = find_synced_table(table_name);
  if (!table) throw AppError::other(fmt::format("{} has no versions", table_name));
  auto key = key_row_of_record_id(*table, record_id);
  if (!key) throw AppError::other("Malformed record id");
  auto row = read_row_json(conn, *table, *key);
  if (!row) return false;

  // Sorted members give equal rows equal text, which the comparison below relies on.
  const std::string content = dump_compact(sort_keys(*row));
  // Compares with the newest version alone: a row that goes from A to B and back to A may be
  // stored three times. With no earlier version the comparison is false and the row is stored.
  if (newest_version(conn, space_id, table->table, record_id) == content) return false;

  conn.run(
      "INSERT INTO versions (id, org_id, kind, table_name, record_id, reason, machine, content, size, taken_at) "
      "VALUES (?1, ?2, 'record', ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      {db::Value(new_uuid()), db::Value(space_id), db::Value(table->table), db::Value(record_id), db::Value(reason),
       db::Value(), db::Value(content), db::Value(static_cast<std::int64_t>(content.size())),
       db::Value(format_iso_millis(clock.now()))});
  return true;
}

}  // namespace zelt::sync
