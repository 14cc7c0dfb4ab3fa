/*
 * Collects the ids of the rows that belong to a set of machines into the share temporary tables,
 * one per moving table. Rows filed under an equipment key come first, then pending links, cases
 * and nodes, which are found through the ids gathered before them or through rows the target
 * already owns. That order is therefore fixed. Nothing in the real tables is changed; counting or
 * moving the selection is left to the caller.
 */
#include "sync/space/share/share_selection.h"

#include <fmt/format.h>

#include "core/db/named_params.h"
#include "sync/space/share/share_tables.h"
#include "sync/tables/table_columns.h"

namespace zelt::sync {

namespace {

// The seven tables whose rows are filed under an equipment key, in the fixed order.
constexpr std::size_t kKeyedTables = 7;

// Compares points in time rather than text, so timestamps written in different SQLite formats
// still compare. A row made exactly at the cutoff is included; one whose created_at is NULL or
// unreadable is left out once a cutoff is set.
constexpr std::string_view kCreatedByCutoff = "(:cutoff IS NULL OR julianday(created_at) <= julianday(:cutoff))";

// A member of a JSON column, NULL when the column does not hold valid JSON. The
// test comes first inside CASE: json_extract fails on malformed text, and the
// terms of a WHERE clause may be evaluated in any order.
std::string json_member(std::string_view column, std::string_view member) {
  // Both arguments are pasted into the SQL unquoted, so they must be fixed names from the code.
  // For header and equipment_key the member path becomes '$.equipment_key'.
  return fmt::format("CASE WHEN json_valid({0}) THEN json_extract({0}, '$.{1}') END", column, member);
}

void select_filed_rows(db::Connection& conn, const db::NamedValues& values) {
  const auto tables = share_tables();
  for (std::size_t i = 0; i < kKeyedTables; ++i)
    db::run_named(conn,
                  fmt::format("INSERT INTO temp.{} SELECT id FROM {} WHERE org_id = :from "
                              "AND equipment_key IN (SELECT value FROM json_each(:keys)) AND {}",
                              tables[i].temp, tables[i].table, kCreatedByCutoff),
                  values);
}

// A pending link follows its document and has no cutoff of its own. The second condition picks up
// links left in the from space although their document is already the target's.
void select_pending_links(db::Connection& conn, const db::NamedValues& values) {
  db::run_named(conn,
                "INSERT INTO temp.share_pending SELECT id FROM pending_kb_links WHERE org_id = :from "
                "AND (document_id IN (SELECT id FROM temp.share_docs) "
                "OR document_id IN (SELECT id FROM kb_documents WHERE org_id = :target))",
                values);
}

void select_cases(db::Connection& conn, const db::NamedValues& values) {
  // SQLite's lower() folds A to Z only, as the names were folded.
  db::run_named(conn,
                fmt::format("INSERT INTO temp.share_cases SELECT id FROM investigations WHERE org_id = :from "
                            "AND lower({}) IN (SELECT value FROM json_each(:names)) AND {}",
                            json_member("header", "equipment_key"), kCreatedByCutoff),
                values);
  // The sub-case steps need parent_id. Children of the target's cases join first, with OR IGNORE
  // because a name match may have added them already. Then the loop descends: from case 1 with
  // child 2 and grandchild 3, the passes add 2, then 3, then nothing. NOT IN keeps circular
  // parents from looping forever. Sub-cases follow their parent whatever the cutoff or their own
  // machine name.
  if (!table_has_column(conn, "investigations", "parent_id")) return;
  db::run_named(conn,
                "INSERT OR IGNORE INTO temp.share_cases SELECT id FROM investigations WHERE org_id = :from "
                "AND parent_id IN (SELECT id FROM investigations WHERE org_id = :target)",
                values);
  // One level of sub-cases per pass, until a pass finds none.
  while (db::run_named(conn,
                       "INSERT INTO temp.share_cases SELECT id FROM investigations WHERE org_id = :from "
                       "AND parent_id IN (SELECT id FROM temp.share_cases) "
                       "AND id NOT IN (SELECT id FROM temp.share_cases)",
                       values) > 0) {
  }
}

void select_nodes(db::Connection& conn, const db::NamedValues& values) {
  // A node with a document goes only where the document goes, even when its slot moves. One
  // without a document is taken through its slot, through the machine name in an expert statement,
  // or through the case named in its metadata. The cutoff applies to the statement branch alone.
  // Nodes with no org_id are accepted as well, provided that one of these ties holds.
  db::run_named(
      conn,
      fmt::format(
          "INSERT INTO temp.share_nodes SELECT n.id FROM kb_nodes n WHERE (n.org_id = :from OR n.org_id IS NULL) AND ("
          "n.document_id IN (SELECT id FROM temp.share_docs) "
          "OR n.document_id IN (SELECT id FROM kb_documents WHERE org_id = :target) "
          "OR (n.document_id IS NULL AND (n.spine_slot_id IN (SELECT id FROM temp.share_slots) "
          "OR n.spine_slot_id IN (SELECT id FROM spine_slots WHERE org_id = :target))) "
          "OR (n.document_id IS NULL AND n.node_type = 'expert_statement' "
          "AND lower({0}) IN (SELECT value FROM json_each(:names)) "
          "AND (:cutoff IS NULL OR julianday(n.created_at) <= julianday(:cutoff))) "
          "OR (n.document_id IS NULL AND ({1} IN (SELECT id FROM temp.share_cases) "
          "OR {1} IN (SELECT id FROM investigations WHERE org_id = :target))))",
          json_member("n.metadata", "equipment_key"), json_member("n.metadata", "investigation_id")),
      values);
}

}  // namespace

void select_share_rows(db::Connection& conn, const ShareSelection& selection) {
  // Ids from an earlier selection would otherwise be counted and moved along with this one.
  reset_share_temp_tables(conn);
  const db::NamedValues values{
      {":from", db::Value(selection.from_space)},   {":keys", db::Value(selection.machine_keys)},
      {":names", db::Value(selection.machine_names)}, {":cutoff", db::Value(selection.cutoff)},
      {":target", db::Value(selection.target_space)},
  };
  // Fills the document and slot ids that the later steps look up.
  select_filed_rows(conn, values);
  select_pending_links(conn, values);
  select_cases(conn, values);
  // Runs last because it reads the selected documents, slots and cases; a case added afterwards
  // would leave its nodes behind.
  select_nodes(conn, values);
}

}  // namespace zelt::sync
