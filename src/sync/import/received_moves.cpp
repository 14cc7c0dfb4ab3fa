/*
 * Replays the tree's moved/ files on this computer. Each file that parses and passes the checks
 * first gets its receiving space and the person's membership, then the row's org_id is changed and
 * the move is logged. Rows that really changed space are collected in the temp table moved_rows,
 * which the final clean-up reads to find references that now cross spaces. That clean-up runs
 * once, after the last file, when the rows have reached their new spaces. Importing the same file
 * again changes no row, because the UPDATE matches only rows still in the personal space.
 */
#include "sync/import/received_moves.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/error.h"
#include "core/ids.h"
#include "core/utf8_text.h"
#include "sync/import/deletion_marks.h"
#include "sync/tree/record_files.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/metadata_files.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

// A query whose failure counts as no row.
std::optional<std::string> query_text_or_none(db::Connection& conn, std::string_view sql,
                                              const std::vector<db::Value>& params) {
  try {
    return conn.query_text(sql, params);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

// The rows of one table this import re-homed, as an SQL set. The table name is
// a compiled constant.
std::string moved_rows_of(std::string_view table) {
  // Gives a parenthesised sub-select to put after IN. The name is pasted into the text rather than
  // bound, so callers must pass literals only.
  return fmt::format("(SELECT id FROM temp.moved_rows WHERE tbl = '{}')", table);
}

// Guards updates of columns that a database may lack: an UPDATE naming an unknown column would
// fail and take the import with it.
bool has_column(db::Connection& conn, std::string_view table, std::string_view column) {
  auto columns = conn.table_columns(table);
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The receiving team space exists here, or is created from the move. False when
// the id names an organization that is not a team.
bool ensure_team_space(db::Connection& conn, const Moved& move) {
  auto kind = query_text_or_none(conn, "SELECT kind FROM organizations WHERE id = ?1", {db::Value(move.to_space)});
  // A space already stored is left as it is, whatever name the file carries; only its kind
  // decides.
  if (kind) return *kind == "team";
  std::string name(first_code_points(trim_white_space(move.space_name), kSpaceNameMaxCharacters));
  if (name.empty()) name = "Team space";
  // ?1 fills both id and slug, so the slug is as distinct as the id even when two spaces share a
  // name.
  conn.run("INSERT INTO organizations (id, name, slug, kind, created_at) VALUES (?1, ?2, ?1, 'team', ?3)",
           {db::Value(move.to_space), db::Value(name), db::Value(move.moved_at)});
  return true;
}

// The person is an active member of the receiving space, or becomes one. False
// when they left it: the move is then not theirs to follow.
bool ensure_membership(db::Connection& conn, const Moved& move, const std::string& person) {
  auto status = query_text_or_none(conn, "SELECT status FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                                   {db::Value(move.to_space), db::Value(person)});
  // With any stored status but "active" the caller skips the file, so the row stays where it is
  // and no move is recorded.
  if (status) return *status == "active";
  // The role is recorded as the file states it; no access follows from it here.
  const std::string role = move.role == "owner" ? "owner" : "member";
  const auto display_name =
      query_text_or_none(conn, "SELECT name FROM users WHERE id = ?1", {db::Value(person)}).value_or("");
  conn.run(
      "INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, 'active', ?5, ?5)",
      {db::Value(move.to_space), db::Value(person), db::Value(role), db::Value(display_name),
       db::Value(move.moved_at)});
  return true;
}

void rehome_row(db::Connection& conn, const SyncedTable& table, const Moved& move, std::string_view personal,
                ImportReport& report) {
  // Knowledge without a space counts as the personal space's.
  const char* in_personal = table.table == "kb_nodes" ? "(org_id = ?2 OR org_id IS NULL)" : "org_id = ?2";
  // The space condition lets the UPDATE hit only a row still in the personal space. A row that is
  // absent or already in a team gives 0 changed rows, so it is neither counted nor put in
  // moved_rows, and its references are not cleared again.
  auto sql = fmt::format("UPDATE {} SET org_id = ?1 WHERE id = ?3 AND {}", table.table, in_personal);
  auto changed = conn.run(sql, {db::Value(move.to_space), db::Value(personal), db::Value(move.id)});
  if (changed == 0) return;
  ++report.moved_here;
  conn.run("INSERT OR IGNORE INTO temp.moved_rows (tbl, id) VALUES (?1, ?2)",
           {db::Value(table.table), db::Value(move.id)});
}

void record_move(db::Connection& conn, const Moved& move, std::string_view personal) {
  // Runs even when no row changed here, and again on later imports of the same file; OR IGNORE
  // turns a collision with a stored entry into a no-op instead of an error.
  conn.run(
      "INSERT OR IGNORE INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, moved_at, "
      "machine_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      {db::Value(move.table), db::Value(move.id), db::Value(personal), db::Value(move.to_space),
       db::Value(move.space_name), db::Value(move.role), db::Value(move.moved_at), db::Value(move.machine)});
}

// References between a moved row and one that stayed behind would cross spaces.
void clear_crossing_references(db::Connection& conn, std::string_view personal) {
  const db::Value space(personal);
  // Must be taken before the DELETE, since it is what the deletion record is put back to
  // afterwards.
  const auto mark = deleted_records_mark(conn);
  // A NULL org_id is compared as the personal space. If node A moved to team T and node B has no
  // space, T differs from personal and their link goes; if both moved to T, the link stays.
  conn.run(fmt::format("DELETE FROM kb_links WHERE id IN (SELECT l.id FROM kb_links l "
                       "JOIN kb_nodes s ON s.id = l.source_node_id JOIN kb_nodes t ON t.id = l.target_node_id "
                       "WHERE (l.source_node_id IN {0} OR l.target_node_id IN {0}) "
                       "AND COALESCE(s.org_id, ?1) != COALESCE(t.org_id, ?1))",
                       moved_rows_of("kb_nodes")),
           {space});
  // The links were not deleted by anyone: they get no Recently-deleted entries.
  restore_deleted_records_mark(conn, mark);
  // Cleared for each moved document without asking whether the referenced node moved too.
  conn.run(fmt::format("UPDATE kb_documents SET ontology_node_id = NULL WHERE id IN {} AND ontology_node_id IS NOT NULL",
                       moved_rows_of("kb_documents")));
  conn.run(fmt::format("UPDATE kb_nodes SET ontology_node_id = NULL WHERE id IN {} AND ontology_node_id IS NOT NULL",
                       moved_rows_of("kb_nodes")));
  if (has_column(conn, "kb_nodes", "document_ontology_node_id")) {
    conn.run(fmt::format(
        "UPDATE kb_nodes SET document_ontology_node_id = NULL WHERE id IN {} AND document_ontology_node_id IS NOT NULL",
        moved_rows_of("kb_nodes")));
  }
  conn.run(fmt::format(
      "UPDATE equipment_registry SET possible_duplicate_of = NULL WHERE id IN {} AND possible_duplicate_of IS NOT NULL",
      moved_rows_of("equipment_registry")));
  conn.run(fmt::format("UPDATE kb_nodes SET spine_slot_id = NULL WHERE id IN {}", moved_rows_of("kb_nodes")));
  // The opposite direction: nodes that stayed in the personal space may still point at a slot that
  // has left it.
  conn.run(fmt::format("UPDATE kb_nodes SET spine_slot_id = NULL WHERE (org_id = ?1 OR org_id IS NULL) AND "
                       "spine_slot_id IN {}",
                       moved_rows_of("spine_slots")),
           {space});
  if (has_column(conn, "investigations", "parent_id")) {
    conn.run(fmt::format("UPDATE investigations SET parent_id = NULL WHERE id IN {}", moved_rows_of("investigations")));
  }
  // The temp table outlives this call on the same connection, so its rows are removed once used.
  conn.exec_batch("DELETE FROM temp.moved_rows;");
}

}  // namespace

void apply_received_moves(db::Connection& conn, const SyncTree& tree, const SpaceScope& scope,
                          ImportReport& report) {
  const auto paths = list_files_under(tree, "moved");
  if (paths.empty()) return;
  const std::string& personal = scope.space_id;
  const auto person = find_space_user(conn, personal);
  // IF NOT EXISTS keeps a table from an earlier import on this connection, and the DELETE makes
  // sure none of its rows are taken for moves of this one.
  conn.exec_batch(
      "CREATE TEMP TABLE IF NOT EXISTS moved_rows (tbl TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (tbl, id)); "
      "DELETE FROM temp.moved_rows;");

  for (const auto& path : paths) {
    if (!path.ends_with(".json")) continue;
    // Read outside the try: a file that cannot be read ends the import, while one that merely does
    // not parse costs a warning.
    const auto bytes = read_text_under(tree, path);
    Moved move;
    try {
      move = parse_moved_json(bytes);
    } catch (const std::exception& e) {
      report.warnings.push_back(fmt::format("Unreadable move {}: {}", path, e.what()));
      continue;
    }
    // "machine" is not looked up as a table, so `table` stays null for it and no row is re-homed
    // below.
    const bool whole_machine = move.table == "machine";
    const SyncedTable* table = whole_machine ? nullptr : find_synced_table(move.table);
    const bool movable = whole_machine || (table && table->movable_by_share);
    // The target id is checked before anything is written, because it becomes the id and slug of a
    // new organization. A move into the personal space itself would move nothing.
    if (!movable || !is_uuid_text(move.to_space) || move.to_space == personal) {
      report.warnings.push_back(fmt::format("Move {} is not one Zelt wrote", path));
      continue;
    }
    if (!ensure_team_space(conn, move)) {
      report.warnings.push_back(fmt::format("Move {} names a space that is not a team", path));
      continue;
    }
    if (!ensure_membership(conn, move, person)) continue;
    // A machine as a whole is moved later in the import, with its knowledge.
    if (table) rehome_row(conn, *table, move, personal, report);
    // Reached for whole machines too, so their move is on record although no row has changed yet.
    record_move(conn, move, personal);
  }
  clear_crossing_references(conn, personal);
}

}  // namespace zelt::sync
