/*
 * Writes and reads rows of sync_log and shapes an entry for output. A report goes in as compact
 * text, is parsed again when listed, and has its members sorted only when sync_log_entry_json
 * builds the output. One unreadable report costs just its own content, while a database error in
 * listing reaches the caller.
 */
#include "sync/history/sync_log.h"

#include "core/core.h"
#include "core/ids.h"

namespace zelt {

namespace {

// Rows with a null space_id are listed for any space id that has no 'team' row in organizations,
// including an id with no row there at all.
constexpr std::string_view kListSql =
    "SELECT id, kind, path, peer_machine, created_at, report_json FROM sync_log "
    "WHERE (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS "
    "(SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team'))) "
    "ORDER BY created_at DESC LIMIT ?2";

// Returning null keeps one damaged report from failing the whole list.
Json parse_report(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    return nullptr;
  }
}

constexpr std::string_view kInsertSql =
    "INSERT INTO sync_log (id, kind, path, peer_machine, report_json, created_at, space_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

}  // namespace

void insert_sync_log(Core& core, db::Connection& conn, std::string_view space_id, std::string_view kind,
                     const std::optional<std::string>& path, const std::optional<std::string>& peer_machine,
                     const Json& report) {
  conn.run(kInsertSql, {db::Value(new_uuid()), db::Value(kind), db::Value(path), db::Value(peer_machine),
                        db::Value(dump_compact(report)), db::Value(now_iso(core)), db::Value(space_id)});
}

std::vector<SyncLogEntry> list_sync_log(db::Connection& conn, std::string_view space_id, std::int64_t limit) {
  std::vector<SyncLogEntry> entries;
  conn.for_each(kListSql, {db::Value(std::string(space_id)), db::Value(limit)}, [&](db::Statement& row) {
    // A column of another type than the list's fails the whole list.
    entries.push_back(SyncLogEntry{row.required_text(0), row.required_text(1), row.nullable_text(2),
                                   row.nullable_text(3), row.required_text(4), parse_report(row.required_text(5))});
  });
  return entries;
}

Json sync_log_entry_json(const SyncLogEntry& entry) {
  Json out = Json::object();
  out["id"] = entry.id;
  out["kind"] = entry.kind;
  out["path"] = entry.path ? Json(*entry.path) : Json(nullptr);
  out["peer_machine"] = entry.peer_machine ? Json(*entry.peer_machine) : Json(nullptr);
  out["created_at"] = entry.created_at;
  // Only the report is reordered; the outer members keep the order in which they are set here.
  out["report"] = sort_keys(entry.report);
  return out;
}

}  // namespace zelt
