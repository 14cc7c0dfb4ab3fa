/*
 * Moves the rows already selected in the share temporary tables into the target space. References
 * that would point across the two spaces are deleted or set to NULL first, then twins are folded
 * when asked, and last org_id is rewritten table by table with a sync_moves row for each record.
 * The steps share one set of named values and read the same temporary tables, so the selection
 * must be filled beforehand and stay untouched in between.
 */
#include "sync/space/share/selected_rows_move.h"

#include <fmt/format.h>

#include "core/db/named_params.h"
#include "sync/import/deletion_marks.h"
#include "sync/space/share/share_tables.h"
#include "sync/space/share/team_move_label.h"
#include "sync/space/share/twin_merge.h"
#include "sync/tables/table_columns.h"

namespace zelt::sync {

namespace {

std::int64_t cut_crossing_links(db::Connection& conn, const db::NamedValues& values) {
  // Taken before the DELETE, so that restoring it undoes only what this DELETE adds.
  const auto mark = deleted_records_mark(conn);
  // Each IN gives 1 or 0, so != picks links with exactly one moving end. With A moving and B
  // staying, 1 != 0 holds and CASE yields B; the link goes unless B is already in the target. With
  // both ends moving, 1 != 1 is false and the link survives.
  const auto removed = db::run_named(
      conn,
      "DELETE FROM kb_links WHERE (source_node_id IN (SELECT id FROM temp.share_nodes)) "
      "!= (target_node_id IN (SELECT id FROM temp.share_nodes)) "
      "AND (CASE WHEN source_node_id IN (SELECT id FROM temp.share_nodes) THEN target_node_id ELSE source_node_id END) "
      "NOT IN (SELECT id FROM kb_nodes WHERE org_id = :target)",
      values);
  // Nobody deleted these links: they stay out of Recently deleted. Their
  // tombstones stay, so the from space's other computers drop them too.
  restore_deleted_records_mark(conn, mark);
  return removed;
}

void detach_from_what_stays(db::Connection& conn, const db::NamedValues& values) {
  // A slot reference survives only when the slot moves too or already belongs to the target;
  // otherwise the team's node would point into the space it left.
  db::run_named(conn,
                "UPDATE kb_nodes SET spine_slot_id = NULL, updated_at = :now "
                "WHERE id IN (SELECT id FROM temp.share_nodes) AND spine_slot_id IS NOT NULL "
                "AND spine_slot_id NOT IN (SELECT id FROM temp.share_slots) "
                "AND spine_slot_id NOT IN (SELECT id FROM spine_slots WHERE org_id = :target)",
                values);
  // Without the column the statement could not be prepared, so the step is skipped. A sub-case
  // whose parent stays behind becomes a top-level case.
  if (table_has_column(conn, "investigations", "parent_id"))
    db::run_named(conn,
                  "UPDATE investigations SET parent_id = NULL, updated_at = :now "
                  "WHERE id IN (SELECT id FROM temp.share_cases) AND parent_id IS NOT NULL "
                  "AND parent_id NOT IN (SELECT id FROM temp.share_cases) "
                  "AND parent_id NOT IN (SELECT id FROM investigations WHERE org_id = :target)",
                  values);
}

// These references are cleared even when the row they point to moves as well. The IS NOT NULL
// tests keep updated_at unchanged on rows that had nothing to clear.
void clear_loose_references(db::Connection& conn, const db::NamedValues& values) {
  db::run_named(conn,
                "UPDATE kb_documents SET ontology_node_id = NULL, updated_at = :now "
                "WHERE id IN (SELECT id FROM temp.share_docs) AND ontology_node_id IS NOT NULL",
                values);
  db::run_named(conn,
                "UPDATE kb_nodes SET ontology_node_id = NULL, updated_at = :now "
                "WHERE id IN (SELECT id FROM temp.share_nodes) AND ontology_node_id IS NOT NULL",
                values);
  if (table_has_column(conn, "kb_nodes", "document_ontology_node_id"))
    db::run_named(conn,
                  "UPDATE kb_nodes SET document_ontology_node_id = NULL, updated_at = :now "
                  "WHERE id IN (SELECT id FROM temp.share_nodes) AND document_ontology_node_id IS NOT NULL",
                  values);
  db::run_named(conn,
                "UPDATE equipment_registry SET possible_duplicate_of = NULL, updated_at = :now "
                "WHERE id IN (SELECT id FROM temp.share_registry) AND possible_duplicate_of IS NOT NULL",
                values);
}

// Takes the values by copy, because it adds parameters of its own that the caller's list must not
// keep.
std::int64_t rewrite_spaces(db::Connection& conn, db::NamedValues values, const TeamMoveLabel& label) {
  values.push_back({":space_name", db::Value(label.space_name)});
  values.push_back({":role", db::Value(label.role)});
  std::int64_t moved = 0;
  for (const auto& pair : share_tables()) {
    values.push_back({":table", db::Value(pair.table)});
    // REPLACE lets a record that already has a row under the same key take the newest destination
    // instead of failing.
    db::run_named(conn,
                  fmt::format("INSERT OR REPLACE INTO sync_moves (table_name, record_id, from_space, to_space, "
                              "space_name, role, moved_at, machine_id) "
                              "SELECT :table, id, :from, :target, :space_name, :role, :now, :machine FROM temp.{}",
                              pair.temp),
                  values);
    // Removed again so that the next pass does not add a second :table beside this one.
    values.pop_back();
    // Adds the rows the UPDATE reached, so a selected id that no longer exists in its table counts
    // for nothing.
    moved += db::run_named(
        conn, fmt::format("UPDATE {} SET org_id = :target WHERE id IN (SELECT id FROM temp.{})", pair.table, pair.temp),
        values);
  }
  return moved;
}

}  // namespace

MoveResult move_selected_rows(db::Connection& conn, std::string_view from_space, std::string_view target_space,
                              std::string_view machine_id, std::string_view now, TwinRows twins) {
  const db::NamedValues values{{":from", db::Value(from_space)},
                               {":target", db::Value(target_space)},
                               {":machine", db::Value(machine_id)},
                               {":now", db::Value(now)}};
  MoveResult result;
  result.links_removed = cut_crossing_links(conn, values);
  // The reverse of the detaching below: here the slot leaves and the node stays.
  result.left_unfiled = db::run_named(conn,
                                      "UPDATE kb_nodes SET spine_slot_id = NULL, updated_at = :now "
                                      "WHERE spine_slot_id IN (SELECT id FROM temp.share_slots) "
                                      "AND id NOT IN (SELECT id FROM temp.share_nodes)",
                                      values);
  detach_from_what_stays(conn, values);
  clear_loose_references(conn, values);
  // Folding comes before the rewrite, while a moving row and its twin can still be told apart by
  // org_id.
  if (twins == TwinRows::Merged) merge_selected_into_twins(conn, target_space, now);
  result.moved = rewrite_spaces(conn, values, team_move_label(conn, from_space, target_space));
  return result;
}

}  // namespace zelt::sync
