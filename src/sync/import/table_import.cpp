#include "sync/import/table_import.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sync/import/chat_placement.h"
#include "sync/import/file_locations.h"
#include "sync/import/import_bookkeeping.h"
#include "sync/tables/json_members.h"
#include "sync/merge/knowledge_index_merge.h"
#include "sync/import/record_checks.h"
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

constexpr std::string_view kIndexes = "knowledge_indexes";

// One table's pass over its record files.
class TablePass {
 public:
  TablePass(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
            const SyncedTable& table, std::string_view writer_machine, SpaceScope& scope, ImportReport& report,
            std::vector<std::string> columns)
      : conn_(conn),
        tree_(tree),
        context_(context),
        clock_(import_clock(context)),
        table_(table),
        writer_machine_(writer_machine),
        scope_(scope),
        report_(report),
        columns_(std::move(columns)),
        column_set_(columns_.begin(), columns_.end()),
        is_index_(table.table == kIndexes) {}

  const std::set<std::string>& column_set() const { return column_set_; }
  const TableCounts& counts() const { return counts_; }
  const std::vector<std::string>& dropped() const { return dropped_; }

  void import_file(const std::string& path) {
    if (!is_record_file_name(path)) return;
    auto checked = check_record_file(path, read_text_under(tree_, path), table_);
    if (!checked.record) return warn(std::move(checked.warning));
    Record& record = *checked.record;
    Json& row = record.row;

    if (auto missing = find_missing_chat_reference(conn_, tree_, table_.table, row)) {
      report_.waiting_for_space += 1;
      report_.awaited_references.insert(*missing);
      return;
    }
    if (table_.table == "chat_sessions") adopt_session_case(conn_, table_, row);
    if (!row_belongs_here(scope_, conn_, table_, row, column_set_) ||
        check_row_scope(scope_, conn_, table_, row_values_for_columns(row, table_.key_columns)) ||
        (!scope_.team_space && was_moved_out(conn_, table_.table, record.id, scope_.space_id))) {
      report_.left_out_of_space += 1;
      return;
    }
    if (table_.table == "chat_sessions") adopt_session_space(conn_, row);
    if (table_.table == "workflow_profiles") {
      const Json* owner = find_member(row, "owner_user_id");
      if (owner && owner->is_string() && !user_exists(conn_, owner->get<std::string>())) return;
    }
    place_file_location(path, record);
    follow_rekeyed_slots(table_, row, report_.rekeyed_slots);

    auto present = present_columns_noting_dropped(row);
    if (lacks_key_columns(table_.key_columns, present))
      return warn(fmt::format("Record {} lacks its key columns", path));
    if (!passes_local_deletion(record)) return;
    auto local = read_row_json(conn_, table_, row);
    if (!settle_twins(record, local, present)) return;
    write_decided(record, local, present);
  }

 private:
  void warn(std::string sentence) { report_.warnings.push_back(std::move(sentence)); }

  void count_match() { report_.matched_by_key[std::string(table_.table)] += 1; }

  void stamp(const std::string& record_id, const std::optional<std::string>& stamp) {
    if (stamp) stamp_seen(conn_, scope_.space_id, table_.table, record_id, *stamp);
  }

  std::vector<std::string> present_columns_of(const Json& row) const { return present_columns(row, columns_); }

  // The row's members that are local columns, in ascending byte order; every
  // other member name goes once into the table's dropped columns.
  std::vector<std::string> present_columns_noting_dropped(const Json& row) {
    std::vector<std::string> names;
    for (auto it = row.begin(); it != row.end(); ++it) names.push_back(it.key());
    std::sort(names.begin(), names.end());
    std::vector<std::string> present;
    for (auto& name : names) {
      if (column_set_.count(name))
        present.push_back(std::move(name));
      else if (std::find(dropped_.begin(), dropped_.end(), name) == dropped_.end())
        dropped_.push_back(name);
    }
    return present;
  }

  // A file location from elsewhere that cannot be placed in this computer's
  // data directory is never kept: the local row's value stays, or the row
  // names no file.
  void place_file_location(const std::string& path, Record& record) {
    auto column = localize_file_paths(table_.table, record.row, context_.data_dir);
    if (!column) return;
    auto local = read_row_json(conn_, table_, record.row);
    const Json* kept = local ? find_member(*local, *column) : nullptr;
    record.row[*column] = kept && !kept->is_null() ? *kept : Json("");
    warn(fmt::format(
        "Record {} gives a file location that cannot be placed in this computer's data folder; it was not used.",
        path));
  }

  // False when the record stays deleted here or was folded into a twin.
  bool passes_local_deletion(const Record& record) {
    switch (local_deletion(conn_, table_, record, scope_.space_id)) {
      case DeletionStanding::None:
        return true;
      case DeletionStanding::Stands:
        report_.skipped_deleted += 1;
        return false;
      case DeletionStanding::EditIsNewer:
        break;
    }
    // An edit made there after the deletion here brings the row back; an index
    // whose twin lives here gives that twin its paragraphs instead.
    if (is_index_) {
      if (auto twin = find_row_by_natural_key(conn_, table_, record.row); twin && *twin != record.id) {
        merge_knowledge_index_text(conn_, clock_, scope_.space_id, *twin, {record.row});
        count_match();
        stamp(record.id, record.ts);
        return false;
      }
    }
    conn_.run("DELETE FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2",
              {db::Value(table_.table), db::Value(record.id)});
    return true;
  }

  // Relates the record to a local row holding its natural key under another id.
  // False when the local twin keeps the record's place (the record is dropped
  // or folded into it).
  bool settle_twins(Record& record, const std::optional<Json>& local, std::vector<std::string>& present) {
    Json& row = record.row;
    if (!local) {
      auto twin = find_row_by_natural_key(conn_, table_, row);
      if (!twin || *twin == record.id) return true;
      if (is_index_ && (delete_if_tree_tombstone_wins(conn_, tree_, table_, *twin) ||
                        absorb_deleted_twin(conn_, clock_, tree_, table_, scope_.space_id, *twin, row))) {
        present = present_columns_of(row);
        return true;
      }
      count_match();
      stamp(record.id, record.ts);
      return false;
    }
    if (!is_index_) return true;
    auto other = find_other_row_with_natural_key(conn_, table_, row, record.id);
    if (!other || delete_if_tree_tombstone_wins(conn_, tree_, table_, *other)) return true;
    Json copy = row;
    if (const Json* key = find_member(*local, "index_key")) copy["index_key"] = *key;
    count_match();
    if (!find_other_row_with_natural_key(conn_, table_, copy, record.id)) {
      row = std::move(copy);
      present = present_columns_of(row);
      return true;
    }
    auto base = read_record_file(context_.base_reader, table_, record.id);
    merge_index_into_twin(conn_, clock_, scope_.space_id, *other, record.id, *local, row, base);
    return false;
  }

  void write_decided(const Record& record, const std::optional<Json>& local, const std::vector<std::string>& present) {
    const Json& row = record.row;
    const auto local_stamp = local ? record_stamp(table_, *local) : std::nullopt;
    const auto seen = read_seen_stamp(conn_, table_.table, record.id);
    const bool equal = rows_equal(local, present, table_.local_only_columns, row);
    const auto decision = decide_record_merge(table_.timestamp_column.has_value(), local.has_value(), equal,
                                              record.ts, local_stamp, seen);
    if (decision.merge) return merge_both_changed(record, *local, local_stamp, decision.outcome);
    switch (decision.outcome) {
      case MergeOutcome::Insert:
        // A case link whose primary key is taken already is kept as it is.
        if (upsert_row(conn_, table_, row, present) > 0)
          counts_.inserted += 1;
        else
          counts_.unchanged += 1;
        stamp(record.id, record.ts);
        break;
      case MergeOutcome::Unchanged:
        counts_.unchanged += 1;
        stamp(record.id, record.ts);
        break;
      case MergeOutcome::TakeIncoming:
        upsert_row(conn_, table_, row, present);
        counts_.updated += 1;
        stamp(record.id, record.ts);
        break;
      case MergeOutcome::KeepLocal:
        counts_.kept_local += 1;
        stamp(record.id, local_stamp);
        break;
    }
  }

  // Both sides changed the record since the last sync: merge field by field
  // against the base version, keeping the losing side as a conflict (stored
  // before the row is written).
  void merge_both_changed(const Record& record, const Json& local, const std::optional<std::string>& local_stamp,
                          MergeOutcome outcome) {
    const bool incoming_wins = outcome == MergeOutcome::TakeIncoming;
    const KeptSide kept = incoming_wins ? KeptSide::Remote : KeptSide::Local;
    auto base = read_record_file(context_.base_reader, table_, record.id);
    auto merged = merge_row_fields(table_, base, local, record.row, incoming_wins);
    if (!merged) {
      record_conflict(conn_, clock_, scope_.space_id, table_, record.id, kept, local, record.row, writer_machine_,
                      std::nullopt);
      report_.conflicts += 1;
      if (incoming_wins) {
        upsert_row(conn_, table_, record.row, present_columns_of(record.row));
        counts_.updated += 1;
        stamp(record.id, record.ts);
      } else {
        counts_.kept_local += 1;
        stamp(record.id, local_stamp);
      }
      return;
    }
    const std::string now = format_iso_millis(clock_.now());
    if (table_.timestamp_column) merged->row[std::string(*table_.timestamp_column)] = now;
    const auto columns = present_columns_of(merged->row);
    if (merged->conflicts.empty()) {
      report_.merged += 1;
    } else {
      record_conflict(conn_, clock_, scope_.space_id, table_, record.id, kept, local, record.row, writer_machine_,
                      merged->conflicts);
      report_.conflicts += 1;
    }
    upsert_row(conn_, table_, merged->row, columns);
    if (merged->conflicts.empty() || incoming_wins)
      counts_.updated += 1;
    else
      counts_.kept_local += 1;
    if (table_.timestamp_column) stamp(record.id, now);
  }

  db::Connection& conn_;
  const SyncTree& tree_;
  const ImportContext& context_;
  const platform::Clock& clock_;
  const SyncedTable& table_;
  std::string_view writer_machine_;
  SpaceScope& scope_;
  ImportReport& report_;
  const std::vector<std::string> columns_;
  const std::set<std::string> column_set_;
  const bool is_index_;
  TableCounts counts_;
  std::vector<std::string> dropped_;
};

}  // namespace

void merge_table_records(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                         const SyncedTable& table, std::string_view writer_machine, SpaceScope& scope,
                         ImportReport& report) {
  // Chats belong to their person and travel only through the personal space.
  if (scope.team_space && table.chat_table) return;
  const auto files = list_files_under(tree, fmt::format("records/{}/", table.table));
  if (files.empty()) return;

  TablePass pass(conn, tree, context, table, writer_machine, scope, report, conn.table_columns(table.table));
  if (table.table == "spine_slots") rekey_spine_slots(conn, tree, files, table, scope, pass.column_set(), report);
  for (const auto& path : files) pass.import_file(path);

  const std::string name(table.table);
  if (!pass.dropped().empty()) report.dropped_columns[name] = pass.dropped();
  const auto& counts = pass.counts();
  report.inserted += counts.inserted;
  report.updated += counts.updated;
  report.unchanged += counts.unchanged;
  report.kept_local += counts.kept_local;
  report.per_table[name] = counts;
}

}  // namespace zelt::sync
