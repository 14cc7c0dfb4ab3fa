/*
 * Builds a space's open conflicts as JSON with one query and then works only from the stored text
 * of each row. Both sides are parsed into objects, and titles and change times are derived from
 * those, not from the live records. One table descriptor serves both sides of a row; where none is
 * found the change times are null and the rest of the entry stays.
 */
#include "sync/history/conflict_list.h"

#include "sync/space/change_vocabulary.h"
#include "sync/tables/record_key.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

namespace {

// The callback reads these columns by position, 0 to 7, so their order is fixed. Only an
// organizations row of kind 'team' shuts out conflicts with a null space_id; a space id without
// any such row still gets them.
constexpr std::string_view kOpenConflictsSql =
    "SELECT id, table_name, record_id, kept, remote_machine, created_at, local_json, remote_json FROM "
    "sync_conflicts WHERE resolved_at IS NULL AND (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS (SELECT 1 "
    "FROM organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team'))) ORDER BY created_at DESC LIMIT 200";

// Valid JSON of another kind, such as [1], ends as {} just like text that does not parse, so the
// code after it can count on an object.
Json stored_object(const std::string& text) {
  try {
    Json value = Json::parse(text);
    if (value.is_object()) return value;
  } catch (const Json::exception&) {
  }
  return Json::object();
}

Json stamp_of(const SyncedTable* table, const Json& row) {
  if (!table) return nullptr;
  auto stamp = record_stamp(*table, row);
  return stamp ? Json(*stamp) : Json(nullptr);
}

}  // namespace

Json list_open_conflicts(db::Connection& conn, std::string_view space_id) {
  Json out = Json::array();
  conn.for_each(kOpenConflictsSql, {db::Value(space_id)}, [&](db::Statement& row) {
    // A stored value of another type fails the whole list; unreadable JSON does not.
    const std::string table_name = row.required_text(1);
    const Json local = stored_object(row.required_text(6));
    const Json remote = stored_object(row.required_text(7));
    const SyncedTable* table = find_synced_table(table_name);
    Json entry = Json::object();
    entry["id"] = row.required_text(0);
    entry["table_name"] = table_name;
    entry["record_id"] = row.required_text(2);
    entry["kept"] = row.required_text(3);
    auto machine = row.nullable_text(4);
    entry["remote_machine"] = machine ? Json(*machine) : Json(nullptr);
    entry["created_at"] = row.required_text(5);
    entry["local_title"] = derive_record_title(local);
    entry["remote_title"] = derive_record_title(remote);
    entry["local_ts"] = stamp_of(table, local);
    entry["remote_ts"] = stamp_of(table, remote);
    out.push_back(std::move(entry));
  });
  return out;
}

}  // namespace zelt::sync
