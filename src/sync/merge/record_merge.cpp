/*
 * Decides what becomes of a local and an incoming record with the same key, and merges them column
 * by column. The stamps name the winning side and tell whether both sides changed since the last
 * sync. If so, the field merge compares each side with the base row, so that changes to different
 * columns both survive. The winner matters there for columns changed on both sides. Nothing is
 * read from or written to the database.
 */
#include "sync/merge/record_merge.h"

#include <algorithm>
#include <set>

#include "sync/merge/investigation_merge.h"
#include "sync/tables/json_members.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

std::int64_t stamp_millis(const std::optional<std::string>& stamp) {
  // Missing and unreadable stamps both become 0, so two such stamps count as equal and lead to the
  // field merge.
  if (!stamp) return 0;
  return parse_timestamp_millis(*stamp).value_or(0);
}

}  // namespace

MergeDecision decide_record_merge(bool has_timestamp_column, bool local_exists, bool rows_are_equal,
                                  const std::optional<std::string>& incoming_stamp,
                                  const std::optional<std::string>& local_stamp,
                                  const std::optional<std::string>& seen_stamp) {
  if (!local_exists) return {MergeOutcome::Insert, false};
  if (rows_are_equal) return {MergeOutcome::Unchanged, false};
  // Rows of a table without stamps (case links) are never replaced.
  if (!has_timestamp_column) return {MergeOutcome::Unchanged, false};
  const auto incoming = stamp_millis(incoming_stamp);
  const auto local = stamp_millis(local_stamp);
  // Seen and local at T1 with incoming at T2 means only the other side changed, so no field merge
  // is asked for. A local stamp that differs from the seen one asks for it.
  if (incoming > local) return {MergeOutcome::TakeIncoming, local_stamp != seen_stamp};
  // Equal stamps with different content always go to the field merge.
  if (incoming == local) return {MergeOutcome::TakeIncoming, true};
  // An incoming stamp equal to the seen one brings no news, so the newer local row stays without a
  // merge.
  return {MergeOutcome::KeepLocal, incoming_stamp != seen_stamp};
}

bool rows_equal(const std::optional<Json>& local, std::span<const std::string> columns,
                std::span<const std::string_view> local_only_columns, const Json& incoming) {
  if (!local) return false;
  // Members outside `columns` are not compared, so an incoming member unknown to the caller's list
  // does not make the rows differ.
  for (const auto& column : columns) {
    if (std::find(local_only_columns.begin(), local_only_columns.end(), column) != local_only_columns.end())
      continue;
    if (!same_member(find_member(*local, column), find_member(incoming, column))) return false;
  }
  return true;
}

std::optional<FieldMerge> merge_row_fields(const SyncedTable& table, const std::optional<Json>& base,
                                           const Json& local, const Json& incoming, bool incoming_wins) {
  const bool is_case = table.table == "investigations";
  if (!base && !is_case) return std::nullopt;
  // A base that is not a JSON object is treated like an empty one, which makes the columns present
  // on both sides count as changed by both.
  const Json base_row = base && base->is_object() ? *base : Json::object();

  // Starting from the local row means that a column skipped below keeps its local value.
  FieldMerge result{local.is_object() ? local : Json::object(), {}};
  std::set<std::string> settled;
  // Columns settled here are left out of the general loop, so they are neither overwritten nor
  // listed as conflicts.
  if (is_case) {
    for (auto& [column, value] : merge_investigation(base_row, local, incoming, incoming_wins)) {
      result.row[column] = value;
      settled.insert(column);
    }
  }

  const std::string changed_by = "changed_by";
  // The writer's mark follows the winning side and is kept out of the loop, where it would
  // otherwise show up as a conflict.
  if (incoming_wins) {
    const Json* theirs = find_member(incoming, changed_by);
    if (theirs && !same_member(theirs, find_member(local, changed_by))) result.row[changed_by] = *theirs;
  }

  // The ordered set visits a name found in both rows once and makes the conflict list ascending.
  std::set<std::string> names;
  for (const Json* row : {&local, &incoming}) {
    if (!row->is_object()) continue;
    for (auto it = row->begin(); it != row->end(); ++it) names.insert(it.key());
  }

  // The skipped stamp column leaves the local stamp in the merged row, even when the incoming side
  // wins.
  for (const auto& name : names) {
    if (table.is_local_only(name) || (table.timestamp_column && name == *table.timestamp_column) ||
        name == "created_at" || name == changed_by || settled.count(name))
      continue;
    const Json* theirs = find_member(incoming, name);
    if (!theirs) continue;  // a column only the local row has keeps its value
    const Json* before = find_member(base_row, name);
    const Json* mine = find_member(local, name);
    // With base "a", local "a" and incoming "b", the result is "b". With local "b" and incoming
    // "c", the column is a conflict and holds "c" only if incoming wins.
    const bool local_same = same_member(mine, before);
    const bool incoming_same = same_member(theirs, before);
    if (local_same && incoming_same) continue;
    if (local_same) {
      result.row[name] = *theirs;
    } else if (incoming_same || same_member(mine, theirs)) {
      continue;
    } else {
      result.conflicts.push_back(name);
      if (incoming_wins) result.row[name] = *theirs;
    }
  }
  return result;
}

}  // namespace zelt::sync
