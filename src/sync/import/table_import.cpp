/*
 * Imports one table's record files and adds the outcome to the report. Spine slots are brought to
 * one id first, then each file goes through a pass that plans it and carries the plan out before
 * the next is taken, so later records are judged against what earlier ones wrote. A plan ends in a
 * count, a warning, a merge into a twin or a write of the record; when both sides changed, the
 * fields are merged against the last synced version. The pass must be finished after its last
 * file, which hands the held nodes to the full-text index.
 */
#include "sync/import/table_import.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sync/import/chat_placement.h"
#include "sync/import/file_locations.h"
#include "sync/import/import_bookkeeping.h"
#include "sync/import/node_index_hold.h"
#include "sync/tables/json_members.h"
#include "sync/merge/knowledge_index_merge.h"
#include "sync/import/record_checks.h"
#include "sync/import/record_plan.h"
#include "sync/import/record_read_ahead.h"
#include "sync/tables/record_key.h"
#include "sync/merge/record_merge.h"
#include "sync/tree/record_reads.h"
#include "sync/import/record_twins.h"
#include "sync/tables/row_access.h"
#include "sync/import/row_placement.h"
#include "sync/merge/row_upsert.h"
#include "sync/import/spine_rekey.h"
#include "sync/merge/sync_conflicts.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

// One table's pass over its record files: each is planned, then the plan is
// carried out.
class TablePass {
 public:
  // Most members are references, so the arguments must outlive the pass. A null `changes` means
  // that no changes are noted.
  TablePass(db::Connection& conn, const SyncTree& tree, const ImportContext& context, const SyncedTable& table,
            std::string_view writer_machine, SpaceScope& scope, ImportReport& report, RecordChangeRows* changes)
      : conn_(conn),
        context_(context),
        clock_(import_clock(context)),
        table_(table),
        writer_machine_(writer_machine),
        scope_(scope),
        report_(report),
        tree_(tree),
        planner_(conn, tree, context, table, scope, report.rekeyed_slots),
        index_hold_(conn, table),
        changes_(changes) {}

  const std::set<std::string>& column_set() const { return planner_.column_set(); }
  const TableCounts& counts() const { return counts_; }
  const std::vector<std::string>& dropped() const { return planner_.dropped(); }

  void import_file(const std::string& path, CheckedRecord checked) {
    auto plan = planner_.plan(path, std::move(checked));
    // Told before it is carried out, as the listing before an import tells it.
    if (changes_) changes_->note(conn_, table_, plan);
    // The plan is moved away here, so anything that needs it must come before.
    carry_out(std::move(plan));
  }

  // The full-text index gets the pass's nodes.
  void finish() { index_hold_.release(); }

 private:
  void warn(std::string sentence) { report_.warnings.push_back(std::move(sentence)); }

  void count_match() { report_.matched_by_key[std::string(table_.table)] += 1; }

  // A stamp the record has remembered for this space already is not written
  // again, so an import of nothing new writes nothing.
  void stamp(const RecordPlan& plan, const std::optional<std::string>& stamp) {
    if (!stamp) return;
    // Both the stamp and the space must match: the same stamp remembered for another space is
    // still written for this one.
    if (plan.seen == stamp && plan.seen_space == scope_.space_id) return;
    stamp_seen(conn_, scope_.space_id, table_.table, plan.record.id, *stamp);
  }

  std::vector<std::string> present_columns_of(const Json& row) const {
    return present_columns(row, planner_.columns());
  }

  // Notes are reported whatever the step is. The steps down to DeletedHere write no rows and only
  // touch the report; the later ones write to the database, and Decided alone goes on to write the
  // record itself.
  void carry_out(RecordPlan plan) {
    for (auto& note : plan.notes) warn(std::move(note));
    Record& record = plan.record;
    switch (plan.step) {
      case RecordStep::Ignored:
        return;
      case RecordStep::Warned:
        return warn(std::move(plan.warning));
      case RecordStep::Waiting:
        report_.waiting_for_space += 1;
        report_.awaited_references.insert(plan.awaited);
        return;
      case RecordStep::LeftOutOfSpace:
        report_.left_out_of_space += 1;
        return;
      case RecordStep::DeletedHere:
        report_.skipped_deleted += 1;
        return;
      case RecordStep::IndexIntoTwin:
        // The merge below does not write through index_hold_, so the hold is released first.
        index_hold_.release();
        merge_knowledge_index_text(conn_, clock_, scope_.space_id, *plan.twin, {record.row});
        count_match();
        stamp(plan, record.ts);
        return;
      case RecordStep::TwinKeepsPlace:
        // The incoming row itself is not written: the twin stays as it is, and the stamp remembers
        // the record under its own id.
        adopt_before_write(plan);
        count_match();
        stamp(plan, record.ts);
        return;
      case RecordStep::IndexMergedIntoTwin: {
        index_hold_.release();
        adopt_before_write(plan);
        count_match();
        // The base is the version both sides last shared. This step needs the plan's twin and its
        // local row, as both are dereferenced without a test.
        auto base = read_record_file(context_.base_reader, table_, record.id);
        merge_index_into_twin(conn_, clock_, scope_.space_id, *plan.twin, record.id, *plan.local, record.row, base);
        return;
      }
      case RecordStep::Decided:
        adopt_before_write(plan);
        if (plan.counts_as_match) count_match();
        // A twin's deletion runs the node's deletion triggers.
        if (plan.twin_fate != TwinFate::Kept) index_hold_.release();
        // The twin is settled before write_decided runs, so that the record does not meet the row
        // it replaces.
        if (plan.twin_fate == TwinFate::Deleted) {
          delete_if_tree_tombstone_wins(conn_, tree_, table_, *plan.twin);
          plan.present = present_columns_of(record.row);
        } else if (plan.twin_fate == TwinFate::Absorbed) {
          absorb_deleted_twin(conn_, clock_, tree_, table_, scope_.space_id, *plan.twin, record.row);
          // The columns are worked out again from the row as it stands after the twin was taken
          // in, as the writer is told which ones to set.
          plan.present = present_columns_of(record.row);
        }
        return write_decided(plan);
    }
  }

  // The writes the plan's steps decided before the record's own.
  void adopt_before_write(const RecordPlan& plan) {
    if (plan.adopt_session_space) adopt_session_space(conn_, plan.record.row);
    // Otherwise the record would be present while its tombstone still said it was deleted.
    if (plan.drop_local_tombstone)
      conn_.run("DELETE FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2",
                {db::Value(table_.table), db::Value(plan.record.id)});
  }

  void write_decided(const RecordPlan& plan) {
    const Record& record = plan.record;
    const Json& row = record.row;
    // With the merge flag set, the outcome no longer chooses an action; it only names the side
    // that wins where fields clash.
    if (plan.decision.merge) return merge_both_changed(plan);
    switch (plan.decision.outcome) {
      case MergeOutcome::Insert:
        // A case link whose primary key is taken already is kept as it is.
        if (index_hold_.write(row, plan.present) > 0)
          counts_.inserted += 1;
        else
          counts_.unchanged += 1;
        stamp(plan, record.ts);
        break;
      case MergeOutcome::Unchanged:
        counts_.unchanged += 1;
        stamp(plan, record.ts);
        break;
      case MergeOutcome::TakeIncoming:
        index_hold_.write(row, plan.present);
        counts_.updated += 1;
        stamp(plan, record.ts);
        break;
      case MergeOutcome::KeepLocal:
        counts_.kept_local += 1;
        // The local row stays, so its own stamp is remembered and not the incoming one.
        stamp(plan, plan.local_stamp);
        break;
    }
  }

  // Both sides changed the record since the last sync: merge field by field
  // against the base version, keeping the losing side as a conflict (stored
  // before the row is written).
  void merge_both_changed(const RecordPlan& plan) {
    const Record& record = plan.record;
    const Json& local = *plan.local;
    const bool incoming_wins = plan.decision.outcome == MergeOutcome::TakeIncoming;
    const KeptSide kept = incoming_wins ? KeptSide::Remote : KeptSide::Local;
    auto base = read_record_file(context_.base_reader, table_, record.id);
    auto merged = merge_row_fields(table_, base, local, record.row, incoming_wins);
    // Without a field-by-field result one side wins as a whole: the conflict is stored with both
    // rows, then the incoming row is written or the local one is left alone.
    if (!merged) {
      record_conflict(conn_, clock_, scope_.space_id, table_, record.id, kept, local, record.row, writer_machine_,
                      std::nullopt);
      report_.conflicts += 1;
      if (incoming_wins) {
        index_hold_.write(record.row, present_columns_of(record.row));
        counts_.updated += 1;
        stamp(plan, record.ts);
      } else {
        counts_.kept_local += 1;
        stamp(plan, plan.local_stamp);
      }
      return;
    }
    const std::string now = format_iso_millis(clock_.now());
    // The merged row can differ from both sides, so it gets the present time as a version of its
    // own.
    if (table_.timestamp_column) merged->row[std::string(*table_.timestamp_column)] = now;
    // Taken after the timestamp is set; earlier, a row that had lacked that column would be
    // written without it.
    const auto columns = present_columns_of(merged->row);
    if (merged->conflicts.empty()) {
      report_.merged += 1;
    } else {
      record_conflict(conn_, clock_, scope_.space_id, table_, record.id, kept, local, record.row, writer_machine_,
                      merged->conflicts);
      report_.conflicts += 1;
    }
    index_hold_.write(merged->row, columns);
    // The row is written in every case here; the tally tells who prevailed. No clash counts as
    // updated, a clash won by the incoming side as updated, and a clash won by the local side as
    // kept_local.
    if (merged->conflicts.empty() || incoming_wins)
      counts_.updated += 1;
    else
      counts_.kept_local += 1;
    // The remembered stamp is the very time written into the row, so the two agree at the next
    // import. A table without a timestamp column gets no stamp from a field merge.
    if (table_.timestamp_column) stamp(plan, now);
  }

  db::Connection& conn_;
  const ImportContext& context_;
  const platform::Clock& clock_;
  const SyncedTable& table_;
  std::string_view writer_machine_;
  SpaceScope& scope_;
  ImportReport& report_;
  const SyncTree& tree_;
  RecordPlanner planner_;
  NodeIndexHold index_hold_;
  RecordChangeRows* changes_;
  TableCounts counts_;
};

}  // namespace

void merge_table_records(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                         const SyncedTable& table, std::string_view writer_machine, SpaceScope& scope,
                         ImportReport& report, RecordChangeRows* changes) {
  // Chats belong to their person and travel only through the personal space.
  if (scope.team_space && table.chat_table) return;
  const auto files = list_files_under(tree, fmt::format("records/{}/", table.table));
  // A table with no files leaves no entry in per_table.
  if (files.empty()) return;

  TablePass pass(conn, tree, context, table, writer_machine, scope, report, changes);
  // Must come before the record loop: the winning slots need their twins gone, and the planner
  // works with the map of ids this fills.
  if (table.table == "spine_slots") rekey_spine_slots(conn, tree, files, table, scope, pass.column_set(), report);
  RecordReadAhead ahead(tree, files, table);
  // The read-ahead was given the same list, and next() is called once for each path, so record and
  // path stay in step; skipping a call would pair a path with another file's record.
  for (const auto& path : files) pass.import_file(path, ahead.next());
  pass.finish();

  const std::string name(table.table);
  if (!pass.dropped().empty()) report.dropped_columns[name] = pass.dropped();
  const auto& counts = pass.counts();
  // The totals add up over the tables of an import, while per_table holds this table's counts
  // alone.
  report.inserted += counts.inserted;
  report.updated += counts.updated;
  report.unchanged += counts.unchanged;
  report.kept_local += counts.kept_local;
  report.per_table[name] = counts;
}

}  // namespace zelt::sync
