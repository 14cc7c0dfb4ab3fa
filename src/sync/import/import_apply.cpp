/*
 * Runs the import steps in a fixed order, handing the same scope and report from one to the next.
 * Received moves and restores go in before the records, and tombstones after them. The reference
 * repair comes after all of these, because the steps before it may leave rows pointing at rows
 * that are not there. A team space skips the received moves and the machine moves, and imports its
 * name and members instead.
 */
#include "sync/import/import_apply.h"

#include <fmt/format.h>

#include "core/error.h"
#include "sync/import/deletion_marks.h"
#include "sync/import/machine_moves.h"
#include "sync/import/member_import.h"
#include "sync/import/received_moves.h"
#include "sync/import/received_restores.h"
#include "sync/import/received_tombstones.h"
#include "sync/import/reference_repair.h"
#include "sync/import/restore_rules.h"
#include "sync/tables/scope_tests.h"
#include "sync/export/sync_bookkeeping.h"
#include "sync/tables/synced_tables.h"
#include "sync/import/table_import.h"

namespace zelt::sync {

namespace {

// With a count of 1 the warning reads "1 record of another space was left out", with 3 "3 records
// of another space were left out"; a count of 0 adds no warning.
void note_left_out(ImportReport& report) {
  const auto n = report.left_out_of_space;
  if (n == 0) return;
  report.warnings.push_back(fmt::format("{} record{} of another space {} left out: a repository writes only into its own space.",
                                        n, n == 1 ? "" : "s", n == 1 ? "was" : "were"));
}

// The file counts were filled while the files were copied, before apply_import, so an import that
// brought in one figure and no record still counts as changed. Warnings and left-out records do
// not.
bool anything_changed(const ImportReport& r) {
  const Count sum = r.inserted + r.updated + r.tombstones_applied + r.documents_copied + r.figures_copied +
                    r.attachments_copied + r.workspace_added + r.workspace_updated + r.workspace_kept_both +
                    r.workspace_removed + r.moved_here + r.members_changed;
  return sum != 0;
}

}  // namespace

void apply_import(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                  std::string_view writer_machine_id, ImportReport& report, RecordChangeRows* changes) {
  const auto& clock = import_clock(context);
  db::Transaction transaction(conn);
  // Rows may arrive in any order: references are checked at the end.
  conn.exec_batch("PRAGMA defer_foreign_keys = ON;");
  // Broken references already here are not this import's doing.
  const auto violations_before = record_foreign_key_violations(conn);

  auto scope = list_other_spaces(conn, context.space_id);
  if (!scope.team_space) apply_received_moves(conn, tree, scope, report);
  std::vector<std::string> restored_cases;
  if (restores_table_exists(conn)) restored_cases = apply_received_restores(conn, tree, scope, clock.now(), report);

  const auto tables = synced_tables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Reported before the table is merged, so the index is the number of tables already done.
    report_progress(context.progress, fmt::format("records:{}", tables[i].table), i, tables.size());
    merge_table_records(conn, tree, context, tables[i], writer_machine_id, scope, report, changes);
  }
  apply_received_tombstones(conn, clock, tree, scope, report);

  // Runs after the merge and the tombstones, so it works on the rows as those steps leave them;
  // without a restores table the list is empty.
  for (const auto& case_id : restored_cases) rebind_case_chats(conn, clock, case_id);
  if (scope.team_space) {
    import_space_name_and_members(conn, tree, context.space_id, context.signed_in, clock.now(), report);
  } else {
    report.moved_here += apply_machine_moves(conn, context);
  }

  // The repair's own deletions must not travel to others or show as Recently deleted.
  const auto marks = snapshot_tombstones(conn);
  // The snapshot above follows the received tombstones; taken before them, putting it back could
  // lose their marks too.
  repair_foreign_keys(conn, context.space_id, report, violations_before);
  restore_tombstones(conn, marks);

  note_left_out(report);
  note_dropped_orphans(report);
  try {
    // With the checks deferred, SQLite reports a reference that is still broken only at COMMIT, so
    // the failure surfaces here and not at the row that caused it.
    transaction.commit();
  } catch (const AppError& e) {
    throw rollback_error(e);
  }

  report.changed = anything_changed(report);
  // The start time was set by check_import_source, so the duration also covers the copying of
  // files between the checks and this call.
  report.duration_ms = static_cast<Count>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - report.started).count());
}

}  // namespace zelt::sync
