/*
 * Merges a later import report into an earlier one, field by field. Work done is added up,
 * findings about the current state are taken from the later report, and lists are appended or
 * united. The first argument has to be the earlier run, since the two are not interchangeable. The
 * later report is taken by value, so its strings and lists can be moved out. A field added to
 * ImportReport needs its own rule here, or the later run's value is lost.
 */
#include "sync/space/import_report_fold.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zelt::sync {

namespace {

void add_counts(std::map<std::string, Count>& into, const std::map<std::string, Count>& more) {
  // A key that only `more` has is created by the subscript before its count is added.
  for (const auto& [key, count] : more) into[key] += count;
}

}  // namespace

void fold_import_report(ImportReport& into, ImportReport later) {
  into.bundle = std::move(later.bundle);
  into.inserted += later.inserted;
  into.updated += later.updated;
  // Adding would count the same records twice: with 10 unchanged at first and 13 in the later run,
  // the result is 13, not 23.
  into.unchanged = later.unchanged;
  into.kept_local += later.kept_local;
  into.skipped_deleted += later.skipped_deleted;
  into.conflicts += later.conflicts;
  for (const auto& [table, counts] : later.per_table) {
    TableCounts& folded = into.per_table[table];
    folded.inserted += counts.inserted;
    folded.updated += counts.updated;
    folded.unchanged = counts.unchanged;
    folded.kept_local += counts.kept_local;
  }
  into.tombstones_applied += later.tombstones_applied;
  into.tombstones_stored += later.tombstones_stored;
  into.edits_kept_over_delete += later.edits_kept_over_delete;
  into.documents_copied += later.documents_copied;
  into.figures_copied += later.figures_copied;
  into.attachments_copied += later.attachments_copied;
  into.files_present = later.files_present;
  into.workspace_added += later.workspace_added;
  into.workspace_updated += later.workspace_updated;
  into.workspace_unchanged = later.workspace_unchanged;
  into.workspace_kept_both += later.workspace_kept_both;
  into.workspace_removed += later.workspace_removed;
  add_counts(into.orphans_dropped, later.orphans_dropped);
  into.waiting_for_space = later.waiting_for_space;
  into.left_out_of_space += later.left_out_of_space;
  into.moved_here += later.moved_here;
  into.members_changed += later.members_changed;
  into.restores_applied += later.restores_applied;
  add_counts(into.matched_by_key, later.matched_by_key);
  into.merged += later.merged;
  into.references_relaxed += later.references_relaxed;
  // Keeps each column name once, earlier ones first: a, b folded with b, c gives a, b, c.
  for (auto& [table, columns] : later.dropped_columns) {
    auto& folded = into.dropped_columns[table];
    for (auto& column : columns)
      if (std::find(folded.begin(), folded.end(), column) == folded.end()) folded.push_back(std::move(column));
  }
  into.warnings.insert(into.warnings.end(), std::make_move_iterator(later.warnings.begin()),
                       std::make_move_iterator(later.warnings.end()));
  into.changed = into.changed || later.changed;
  into.rows.insert(into.rows.end(), std::make_move_iterator(later.rows.begin()),
                   std::make_move_iterator(later.rows.end()));
  add_counts(into.knowledge_by, later.knowledge_by);
  into.duration_ms += later.duration_ms;
  into.awaited_references = std::move(later.awaited_references);
  into.rekeyed_slots = std::move(later.rekeyed_slots);
}

}  // namespace zelt::sync
