#pragma once
// Recently deleted: the copies the delete triggers keep in deleted_records of
// every row deleted from the tables a restore can bring back, and the rule that
// picks the records worth listing. The caller holds the database guard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::sync {

// One copy: the record and the row as it was deleted.
struct DeletedRow {
  std::string table_name;
  std::string record_id;
  std::string deleted_at;
  std::optional<std::string> machine_id;  // the computer a synced deletion came from
  Json row;                               // always an object
};

// The latest copy of each record; conditions follow with " AND ".
inline constexpr std::string_view kLatestDeletedCopies =
    "SELECT d.table_name, d.record_id, d.row_json, d.deleted_at, d.machine_id FROM deleted_records d\n"
    "     WHERE d.id = (SELECT max(x.id) FROM deleted_records x WHERE x.table_name = d.table_name AND x.record_id "
    "= d.record_id)";

// The copies of a space (?1), and, when ?2 is true (the space is not a team
// space), the manuals and knowledge without a space.
inline constexpr std::string_view kDeletedInSpace =
    "(d.org_id = ?1 OR (?2 AND d.org_id IS NULL AND d.table_name IN ('kb_documents', 'kb_nodes')))";

// Runs a query that gives table_name, record_id, row_json, deleted_at and
// machine_id, in its order; a copy whose row_json is not a JSON object is
// passed over. AppError Database.
std::vector<DeletedRow> query_latest_deleted_rows(db::Connection& conn, std::string_view sql,
                                                  const std::vector<db::Value>& params);

// The member when it is a text with a character that is not white space; as
// stored, not trimmed.
std::optional<std::string> nonblank_string_field(const Json& row, const std::string& name);

// The space's 200 latest listable deletions, latest first: only cases, manuals
// and knowledge; not a record that exists again; not a case whose parent case
// was deleted within 120 seconds of it, nor knowledge whose manual is gone,
// since those come back with what they belong to. AppError Database.
std::vector<DeletedRow> list_deleted_records(db::Connection& conn, std::string_view space_id);

// "case", "manual", "knowledge" (the table's noun); "item" for a table that is
// not synced.
std::string deleted_kind(std::string_view table);

// A manual's original_name or filename, a case's or knowledge's title; else
// "A manual", "A case", "A piece of knowledge".
std::string deleted_title(const DeletedRow& copy);

// {table, id, kind, title, deleted_at, machine_id}
Json deleted_entry_json(const DeletedRow& copy);

}  // namespace zelt::sync
