/*
 * Joins the markdown texts of a knowledge index that exists twice, either under two ids in the
 * database or once stored and once in an incoming tree. When the stored twin survives, the
 * incoming and local texts are folded into it and the local copy under the incoming id is deleted.
 * When the tree deletes the twin, the flow reverses: its paragraphs go into the incoming row,
 * which the caller then inserts. Both paths attempt a version before changing a row, and no
 * function here opens a transaction of its own.
 */
#include "sync/merge/knowledge_index_merge.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "core/error.h"
#include "core/time.h"
#include "sync/tables/json_members.h"
#include "sync/merge/paragraph_merge.h"
#include "sync/tree/record_files.h"
#include "sync/merge/record_versions.h"
#include "sync/tables/row_access.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kIndexTable = "knowledge_indexes";
const std::string kContent = "content_md";
const std::string kPending = "pending_additions_md";

// A version first; its failure never stops the merge.
void keep_version(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                  std::string_view table, std::string_view record_id) {
  // The boolean result is ignored too, so a row that is missing or already kept as its newest
  // version does not hold up the merge either.
  try {
    snapshot_record_version(conn, clock, space_id, table, record_id, "agent");
  } catch (const std::exception&) {
  }
}

// The row's `version` plus one; a missing or non-integer value counts as 1.
Json raised_version(const Json& row) {
  // A stored 4 gives 5, and a missing version gives 2, the same as a stored 1.
  const Json* version = find_member(row, "version");
  if (!version || !version->is_number_integer()) return 2;
  if (version->is_number_unsigned()) return version->get<std::uint64_t>() + 1;
  const auto value = version->get<std::int64_t>();
  // Adding one to the largest signed value would be undefined behaviour, so that single case is
  // computed as unsigned.
  if (value == std::numeric_limits<std::int64_t>::max()) return static_cast<std::uint64_t>(value) + 1;
  return value + 1;
}

}  // namespace

void merge_knowledge_index_text(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                                std::string_view index_id, const std::vector<Json>& rows) {
  // Has to run before the UPDATE, because the snapshot reads the row as it is stored at that
  // moment.
  keep_version(conn, clock, space_id, kIndexTable, index_id);
  // COALESCE turns a NULL pending text into an empty one, so the UPDATE below writes text to that
  // column even if nothing was pending.
  auto st = conn.prepare("SELECT content_md, COALESCE(pending_additions_md, '') FROM knowledge_indexes WHERE id = ?1");
  st.bind(1, db::Value(index_id));
  if (!st.step()) throw AppError::database("Query returned no rows");
  std::string content = st.text(0);
  std::string pending = st.text(1);
  // Each result is the base for the next row, so the stored paragraphs stay in front and a
  // paragraph shared by two rows is added once.
  for (const auto& row : rows) {
    content = merge_paragraphs(content, json_text_or_empty(row, kContent));
    pending = merge_paragraphs(pending, json_text_or_empty(row, kPending));
  }
  conn.run(
      "UPDATE knowledge_indexes SET content_md = ?1, pending_additions_md = ?2, version = version + 1, "
      "updated_at = ?3 WHERE id = ?4",
      {db::Value(content), db::Value(pending), db::Value(format_iso_millis(clock.now())), db::Value(index_id)});
}

void merge_index_into_twin(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                           std::string_view twin_id, std::string_view incoming_id, const Json& local_row,
                           const Json& incoming_row, const std::optional<Json>& base_row) {
  // Keeps the copy that is deleted at the end; the twin gets its own version inside
  // merge_knowledge_index_text.
  keep_version(conn, clock, space_id, kIndexTable, incoming_id);
  std::vector<Json> rows{incoming_row};
  // Both texts must match the base. Without a base row nothing shows that the copy is unedited, so
  // it counts as edited and its paragraphs are folded in.
  const bool untouched = base_row &&
                         same_member(find_member(local_row, kContent), find_member(*base_row, kContent)) &&
                         same_member(find_member(local_row, kPending), find_member(*base_row, kPending));
  if (!untouched) rows.push_back(local_row);
  merge_knowledge_index_text(conn, clock, space_id, twin_id, rows);
  // Deleted last, once the twin holds the texts; if the merge throws, this line is not reached and
  // the copy stays.
  conn.run("DELETE FROM knowledge_indexes WHERE id = ?1", {db::Value(incoming_id)});
}

namespace {

std::optional<Json> twin_deleted_by_tree(db::Connection& conn, const SyncTree& tree, const SyncedTable& table,
                                         std::string_view twin_id) {
  if (table.key_columns.size() != 1) return std::nullopt;
  // The read serves only as a test for the deletion file and its text is dropped. An AppError
  // while reading counts as no deletion.
  try {
    read_text_under(tree, tombstone_file_path(table.table, twin_id));
  } catch (const AppError&) {
    return std::nullopt;
  }
  // Outside the try block on purpose of control flow: a database error here reaches the caller
  // instead of passing for an undeleted twin.
  return read_row_json(conn, table, Json{{std::string(table.key_columns[0]), std::string(twin_id)}});
}

}  // namespace

bool tree_deletes_twin(db::Connection& conn, const SyncTree& tree, const SyncedTable& table,
                       std::string_view twin_id) {
  return twin_deleted_by_tree(conn, tree, table, twin_id).has_value();
}

bool absorb_deleted_twin(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                         const SyncedTable& table, std::string_view space_id, std::string_view twin_id,
                         Json& incoming_row) {
  auto twin = twin_deleted_by_tree(conn, tree, table, twin_id);
  if (!twin) return false;
  // Index 0 exists because twin_deleted_by_tree gives no row unless the table has exactly one key
  // column.
  const std::string key_column(table.key_columns[0]);
  keep_version(conn, clock, space_id, table.table, twin_id);

  bool changed = false;
  for (const auto& member : {kContent, kPending}) {
    const auto theirs = json_text_or_empty(incoming_row, member);
    // The incoming text is the base, so its paragraphs come first and those found only in the twin
    // follow.
    auto merged = merge_paragraphs(theirs, json_text_or_empty(*twin, member));
    if (merged != theirs) {
      incoming_row[member] = std::move(merged);
      changed = true;
    }
  }
  if (changed) {
    if (table.timestamp_column) incoming_row[std::string(*table.timestamp_column)] = format_iso_millis(clock.now());
    // Counts up from the incoming row's own version, not the twin's: incoming 4 becomes 5 even if
    // the twin stood at 9.
    incoming_row["version"] = raised_version(incoming_row);
  }
  conn.run(fmt::format("DELETE FROM {} WHERE {} = ?1", table.table, key_column), {db::Value(twin_id)});
  return true;
}

}  // namespace zelt::sync
