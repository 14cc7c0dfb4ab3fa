/*
 * Finds documents of one space that share a file hash and gathers, for each, the counts that show
 * what hangs on it. One query lists the repeated hashes, a second the ids under each hash, and a
 * third reads a single document with its counts. The queries run one after another, so the
 * caller's guard has to cover the whole call for the groups to be consistent. The to_json methods
 * turn the result into nested objects.
 */
#include "sync/space/duplicate_documents.h"

#include <sqlite3.h>

#include "core/db/column_reads.h"
#include "core/error.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kGroupHashes =
    "SELECT file_hash FROM kb_documents WHERE org_id = ?1 AND file_hash IS NOT NULL AND file_hash != '' "
    "GROUP BY file_hash HAVING count(*) > 1 ORDER BY min(created_at)";
constexpr std::string_view kGroupIds =
    "SELECT id FROM kb_documents WHERE org_id = ?1 AND file_hash = ?2 ORDER BY created_at";
// Each subquery counts rows on its own, so the joins do not multiply one another and no match
// gives 0. A document with two nodes and three case links on one of them has 2 nodes and 3
// case_refs.
constexpr std::string_view kDocument =
    "SELECT d.id, d.original_name, d.created_at, d.equipment_key,\n"
    "  (SELECT count(*) FROM kb_nodes n WHERE n.document_id = d.id),\n"
    "  (SELECT count(*) FROM investigation_links il JOIN kb_nodes n ON n.id = il.entity_id "
    "WHERE il.entity_type = 'kb_node' AND n.document_id = d.id),\n"
    "  (SELECT count(*) FROM kb_reviews r JOIN kb_nodes n ON n.id = r.node_id WHERE n.document_id = d.id)\n"
    "FROM kb_documents d WHERE d.id = ?1";

std::vector<std::string> text_column(db::Connection& conn, std::string_view sql, const std::vector<db::Value>& params) {
  auto rows = conn.prepare_cached(sql);
  rows.bind_all(params);
  std::vector<std::string> out;
  while (rows.step()) out.push_back(rows.required_text(0));
  return out;
}

DuplicateDocument read_document(db::Connection& conn, const std::string& id) {
  auto row = conn.prepare_cached(kDocument);
  row.bind(1, db::Value(id));
  // The ids come from kGroupIds, so a missing row is treated as a failure of the whole list.
  if (!row.step())
    throw AppError::database("Query returned no rows", SQLITE_NOTFOUND, SQLITE_NOTFOUND);
  return DuplicateDocument{row.required_text(0),     row.required_text(1),     row.required_text(2),
                           row.nullable_text(3),     db::required_integer(row, 4), db::required_integer(row, 5),
                           db::required_integer(row, 6)};
}

}  // namespace

Json DuplicateDocument::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["original_name"] = original_name;
  out["created_at"] = created_at;
  out["equipment_key"] = equipment_key ? Json(*equipment_key) : Json(nullptr);
  out["nodes"] = nodes;
  out["case_refs"] = case_refs;
  out["reviews"] = reviews;
  return out;
}

Json DuplicateGroup::to_json() const {
  Json out = Json::object();
  out["file_hash"] = file_hash;
  out["name"] = name;
  Json list = Json::array();
  for (const auto& doc : docs) list.push_back(doc.to_json());
  out["docs"] = std::move(list);
  return out;
}

std::vector<DuplicateGroup> list_duplicate_groups(db::Connection& conn, std::string_view space_id) {
  std::vector<DuplicateGroup> groups;
  for (auto& hash : text_column(conn, kGroupHashes, {db::Value(space_id)})) {
    DuplicateGroup group;
    for (const auto& id : text_column(conn, kGroupIds, {db::Value(space_id), db::Value(hash)}))
      group.docs.push_back(read_document(conn, id));
    if (!group.docs.empty()) group.name = group.docs.front().original_name;
    // The hash is moved only now because the id query above still needed it.
    group.file_hash = std::move(hash);
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace zelt::sync
