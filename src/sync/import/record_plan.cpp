/*
 * Turns one checked record file into a plan by taking it through tests in a fixed order: chat
 * references, space, file location, slot ids, key columns, local deletion and twins. A test that
 * stops the record returns the plan early; a record that passes them reaches decide(), which
 * weighs it against the local row and the stamp last seen. The steps share the plan and rewrite
 * its row in place, so later look-ups see the adjusted values. One planner serves one table and
 * gathers the dropped column names over its calls.
 */
#include "sync/import/record_plan.h"

#include <algorithm>

#include <fmt/format.h>

#include "sync/import/chat_placement.h"
#include "sync/import/file_locations.h"
#include "sync/import/import_bookkeeping.h"
#include "sync/import/record_checks.h"
#include "sync/import/record_twins.h"
#include "sync/import/row_placement.h"
#include "sync/import/spine_rekey.h"
#include "sync/merge/knowledge_index_merge.h"
#include "sync/merge/row_upsert.h"
#include "sync/tables/json_members.h"
#include "sync/tables/record_key.h"
#include "sync/tables/row_access.h"
#include "sync/tree/record_reads.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kIndexes = "knowledge_indexes";

}  // namespace

// The column members build on each other in declaration order: columns_ fills column_set_, and
// columns_sorted_ holds views into that set's strings, so the set must come first and stay
// unchanged. moves_out_ is asked once here, which spares a look-up per record when nothing was
// moved out.
RecordPlanner::RecordPlanner(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                             const SyncedTable& table, SpaceScope& scope,
                             const std::unordered_map<std::string, std::string>& rekeyed_slots,
                             const SlotRekeys* rekeys)
    : conn_(conn),
      tree_(tree),
      context_(context),
      table_(table),
      scope_(scope),
      rekeyed_slots_(rekeyed_slots),
      rekeys_(rekeys),
      columns_(conn.table_columns(table.table)),
      column_set_(columns_.begin(), columns_.end()),
      columns_sorted_(column_set_.begin(), column_set_.end()),
      is_index_(table.table == kIndexes),
      moves_out_(!scope.team_space && any_moved_out(conn, table.table, scope.space_id)) {}

RecordPlan RecordPlanner::plan(const std::string& path) {
  if (!is_record_file_name(path)) return RecordPlan{};
  return plan(path, check_record_file(path, read_text_under(tree_, path), table_));
}

RecordPlan RecordPlanner::plan(const std::string& path, CheckedRecord checked) {
  RecordPlan plan;
  // This test comes before the one on the record because the read-ahead hands over an empty
  // CheckedRecord for such names, which would otherwise become a warning without text.
  if (!is_record_file_name(path)) return plan;
  if (!checked.record) {
    plan.step = RecordStep::Warned;
    plan.warning = std::move(checked.warning);
    return plan;
  }
  plan.record = std::move(*checked.record);
  Record& record = plan.record;
  Json& row = record.row;

  if (auto missing = find_missing_chat_reference(conn_, tree_, table_.table, row)) {
    plan.step = RecordStep::Waiting;
    plan.awaited = *missing;
    return plan;
  }
  if (table_.table == "chat_sessions") adopt_session_case(conn_, table_, row);
  if (!row_belongs_here(scope_, conn_, table_, row, column_set_) ||
      check_row_scope(scope_, conn_, table_, row_values_for_columns(row, table_.key_columns)) ||
      (moves_out_ && was_moved_out(conn_, table_.table, record.id, scope_.space_id))) {
    plan.step = RecordStep::LeftOutOfSpace;
    return plan;
  }
  plan.adopt_session_space = table_.table == "chat_sessions";
  if (table_.table == "workflow_profiles") {
    // A profile whose owner is no user here returns with the step still Ignored, so no warning is
    // given. A missing or non-string owner does not stop the record.
    const Json* owner = find_member(row, "owner_user_id");
    if (owner && owner->is_string() && !user_exists(conn_, owner->get<std::string>())) return plan;
  }
  place_file_location(path, plan);
  follow_rekeyed_slots(table_, row, rekeys_ ? rekeys_->incoming : rekeyed_slots_);

  // Taken only now because placing the file location and following the slots may both change the
  // row. The deletion test and the local look-up below also need the final values.
  plan.present = present_columns_noting_dropped(row);
  if (lacks_key_columns(table_.key_columns, plan.present)) {
    plan.step = RecordStep::Warned;
    plan.warning = fmt::format("Record {} lacks its key columns", path);
    return plan;
  }
  if (!passes_local_deletion(plan)) return plan;
  plan.local = read_row_json(conn_, table_, row);
  if (plan.local) {
    // Both calls change only the plan's copy of the local row. They bring it to the state the
    // import would leave, so that the comparison in decide() does not take those adjustments for
    // differences.
    if (plan.adopt_session_space) adopt_session_space_in(*plan.local, row);
    if (rekeys_) follow_rekeyed_slots(table_, *plan.local, rekeys_->local_moves);
  }
  if (!settle_twins(plan)) return plan;
  decide(plan);
  return plan;
}

// The row's members that are local columns, in ascending byte order; every
// other member name goes once into the table's dropped columns.
std::vector<std::string> RecordPlanner::present_columns_noting_dropped(const Json& row) {
  // Views of the row's names: nothing is copied but the present columns.
  std::vector<std::string_view> names;
  names.reserve(row.size());
  for (auto it = row.begin(); it != row.end(); ++it) names.push_back(it.key());
  std::sort(names.begin(), names.end());
  std::vector<std::string> present;
  present.reserve(names.size());
  // Going through sorted names makes the result ascending without another sort. With local columns
  // a, b and c, a row holding x, b and a gives a and b as present and adds x to the dropped names.
  for (auto name : names) {
    if (std::binary_search(columns_sorted_.begin(), columns_sorted_.end(), name))
      present.emplace_back(name);
    else if (std::find(dropped_.begin(), dropped_.end(), name) == dropped_.end())
      dropped_.emplace_back(name);
  }
  return present;
}

// A file location from elsewhere that cannot be placed in this computer's data
// directory is never kept: the local row's value stays, or the row names no file.
void RecordPlanner::place_file_location(const std::string& path, RecordPlan& plan) {
  // A column comes back only when its location could not be placed; otherwise the row goes on
  // without a note.
  auto column = localize_file_paths(table_.table, plan.record.row, context_.data_dir);
  if (!column) return;
  auto local = read_row_json(conn_, table_, plan.record.row);
  const Json* kept = local ? find_member(*local, *column) : nullptr;
  // A local null counts as no value, so the column then becomes the empty string.
  plan.record.row[*column] = kept && !kept->is_null() ? *kept : Json("");
  plan.notes.push_back(fmt::format(
      "Record {} gives a file location that cannot be placed in this computer's data folder; it was not used.",
      path));
}

// False when the record stays deleted here or goes into a twin.
bool RecordPlanner::passes_local_deletion(RecordPlan& plan) {
  switch (local_deletion(conn_, table_, plan.record, scope_.space_id)) {
    case DeletionStanding::None:
      return true;
    case DeletionStanding::Stands:
      plan.step = RecordStep::DeletedHere;
      return false;
    case DeletionStanding::EditIsNewer:
      break;
  }
  // An edit made there after the deletion here brings the row back; an index
  // whose twin lives here gives that twin its paragraphs instead.
  if (is_index_) {
    // A match under the record's own id is the record itself and no twin, so such an index comes
    // back like any other row.
    if (auto twin = natural_twin(plan.record.row); twin && *twin != plan.record.id) {
      plan.step = RecordStep::IndexIntoTwin;
      plan.twin = std::move(twin);
      return false;
    }
  }
  plan.drop_local_tombstone = true;
  return true;
}

// A local row holding the row's natural key, leaving out twins that a spine
// slot about to be written replaces.
std::optional<std::string> RecordPlanner::natural_twin(const Json& row) {
  // In an import rekeys_ is null and the slot changes are already in the database, so the
  // exception below matters only to a listing.
  auto twin = find_row_by_natural_key(conn_, table_, row);
  if (twin && rekeys_ && rekeys_->replaced_twins.count(*twin)) return std::nullopt;
  return twin;
}

// Relates the record to a local row holding its natural key under another id.
// False when the local twin keeps the record's place.
bool RecordPlanner::settle_twins(RecordPlan& plan) {
  Record& record = plan.record;
  Json& row = record.row;
  if (!plan.local) {
    auto twin = natural_twin(row);
    if (!twin || *twin == record.id) return true;
    // Only an index can push its twin aside. A tombstone that beats the twin is tried first and
    // gives Deleted; a deletion in the tree that does not win that way gives Absorbed, which keeps
    // the twin's paragraphs. In other tables the twin stays and the record stops here.
    if (is_index_) {
      if (read_tombstone_file(tree_, conn_, table_, *twin)) {
        plan.twin = std::move(twin);
        plan.twin_fate = TwinFate::Deleted;
        return true;
      }
      if (tree_deletes_twin(conn_, tree_, table_, *twin)) {
        plan.twin = std::move(twin);
        plan.twin_fate = TwinFate::Absorbed;
        return true;
      }
    }
    plan.step = RecordStep::TwinKeepsPlace;
    plan.twin = std::move(twin);
    return false;
  }
  if (!is_index_) return true;
  auto other = find_other_row_with_natural_key(conn_, table_, row, record.id);
  if (!other) return true;
  if (read_tombstone_file(tree_, conn_, table_, *other)) {
    plan.twin = std::move(other);
    plan.twin_fate = TwinFate::Deleted;
    return true;
  }
  // The incoming row's natural key belongs to another local row, so the record is tried under its
  // local copy's own index_key. If the local copy has key a, the other row has b and the record
  // says b, the record keeps a and brings its remaining values, provided no other row holds that
  // key. If one does, the record goes into the twin found first.
  Json copy = row;
  if (const Json* key = find_member(*plan.local, "index_key")) copy["index_key"] = *key;
  plan.counts_as_match = true;
  if (!find_other_row_with_natural_key(conn_, table_, copy, record.id)) {
    row = std::move(copy);
    // The copy may have gained index_key, so the list is built again. The plain helper is enough
    // because the dropped names were noted earlier.
    plan.present = present_columns(row, columns_);
    return true;
  }
  plan.step = RecordStep::IndexMergedIntoTwin;
  plan.twin = std::move(other);
  return false;
}

// Gathers what the merge rule weighs: whether the table has a timestamp column, whether a local
// row exists and equals the record, both stamps, and the stamp of the last sync. It must follow
// settle_twins, which may still change the row and its present columns. Without a local row or an
// earlier sync the matching stamp stays empty.
void RecordPlanner::decide(RecordPlan& plan) {
  const Record& record = plan.record;
  plan.local_stamp = plan.local ? record_stamp(table_, *plan.local) : std::nullopt;
  if (auto seen = read_seen_stamp_and_space(conn_, table_.table, record.id)) {
    plan.seen = std::move(seen->ts);
    plan.seen_space = std::move(seen->space_id);
  }
  const bool equal = rows_equal(plan.local, plan.present, table_.local_only_columns, record.row);
  plan.decision = decide_record_merge(table_.timestamp_column.has_value(), plan.local.has_value(), equal, record.ts,
                                      plan.local_stamp, plan.seen);
  plan.step = RecordStep::Decided;
}

}  // namespace zelt::sync
