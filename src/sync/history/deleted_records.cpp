/*
 * Finds the latest copies of deleted records and turns a copy into the JSON entry that describes
 * it. The query runner takes whole statements, so callers share kLatestDeletedCopies and differ in
 * the conditions they append; the listing adds the space rule and then its own filters. Titles and
 * kinds are worked out afterwards from the copied row, without another look at the database.
 */
#include "sync/history/deleted_records.h"

#include "core/utf8_text.h"
#include "sync/tables/synced_tables.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

namespace {

// The parent-case window (120 s) is part of the statement's text.
const std::string kListConditions =
    " AND d.table_name IN ('investigations', 'kb_documents', 'kb_nodes')"
    " AND NOT (d.table_name = 'investigations' AND EXISTS (SELECT 1 FROM investigations x WHERE x.id = d.record_id))"
    " AND NOT (d.table_name = 'kb_documents' AND EXISTS (SELECT 1 FROM kb_documents x WHERE x.id = d.record_id))"
    " AND NOT (d.table_name = 'kb_nodes' AND EXISTS (SELECT 1 FROM kb_nodes x WHERE x.id = d.record_id))"
    " AND NOT (d.table_name = 'investigations' AND EXISTS (SELECT 1 FROM deleted_records p WHERE p.table_name = "
    "'investigations' AND p.record_id = json_extract(d.row_json, '$.parent_id') AND "
    "abs(julianday(p.deleted_at) - julianday(d.deleted_at)) * 86400 <= 120))"
    " AND NOT (d.table_name = 'kb_nodes' AND json_extract(d.row_json, '$.document_id') IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM kb_documents k WHERE k.id = json_extract(d.row_json, '$.document_id')))"
    " ORDER BY d.deleted_at DESC, d.id DESC LIMIT 200";

}  // namespace

std::vector<DeletedRow> query_latest_deleted_rows(db::Connection& conn, std::string_view sql,
                                                  const std::vector<db::Value>& params) {
  std::vector<DeletedRow> rows;
  conn.for_each(sql, params, [&](db::Statement& st) {
    // A column of another type fails the whole call; an unreadable row_json only skips the copy.
    DeletedRow copy{st.required_text(0), st.required_text(1), st.required_text(3), st.nullable_text(4), nullptr};
    // Only JSON errors are caught. A row_json column of the wrong type still leaves through this
    // block and ends the call.
    try {
      copy.row = Json::parse(st.required_text(2));
    } catch (const Json::exception&) {
      return;
    }
    if (!copy.row.is_object()) return;
    rows.push_back(std::move(copy));
  });
  return rows;
}

// Trimming only decides whether the text counts: "  Pump 7 " comes back with its spaces, "   "
// gives none.
std::optional<std::string> nonblank_string_field(const Json& row, const std::string& name) {
  if (!row.is_object()) return std::nullopt;
  auto it = row.find(name);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  if (trim_white_space(text).empty()) return std::nullopt;
  return text;
}

// A child case deleted 30 seconds after its parent is hidden, because restoring the parent covers
// it; one deleted 180 seconds after is listed by itself.
std::vector<DeletedRow> list_deleted_records(db::Connection& conn, std::string_view space_id) {
  // Becomes ?2 and widens the space rule to manuals and knowledge without an org_id. A case
  // without one is listed for no space.
  const bool personal = !is_team_space(conn, space_id);
  // The list conditions must come last, as they end in ORDER BY and LIMIT. The limit applies
  // before unreadable copies are dropped, so fewer than 200 rows can come back even when more
  // exist.
  std::string sql = std::string(kLatestDeletedCopies) + " AND " + std::string(kDeletedInSpace) + kListConditions;
  return query_latest_deleted_rows(conn, sql, {db::Value(space_id), db::Value(personal)});
}

std::string deleted_kind(std::string_view table) {
  const SyncedTable* descriptor = find_synced_table(table);
  return descriptor ? std::string(descriptor->noun) : std::string("item");
}

// A blank name counts as missing: an original_name of " " with the filename "a.pdf" gives "a.pdf".
std::string deleted_title(const DeletedRow& copy) {
  if (copy.table_name == "kb_documents") {
    if (auto name = nonblank_string_field(copy.row, "original_name")) return *name;
    if (auto name = nonblank_string_field(copy.row, "filename")) return *name;
    return "A manual";
  }
  if (auto title = nonblank_string_field(copy.row, "title")) return *title;
  return copy.table_name == "investigations" ? "A case" : "A piece of knowledge";
}

Json deleted_entry_json(const DeletedRow& copy) {
  Json out = Json::object();
  out["table"] = copy.table_name;
  out["id"] = copy.record_id;
  out["kind"] = deleted_kind(copy.table_name);
  out["title"] = deleted_title(copy);
  out["deleted_at"] = copy.deleted_at;
  out["machine_id"] = copy.machine_id ? Json(*copy.machine_id) : Json(nullptr);
  return out;
}

}  // namespace zelt::sync
