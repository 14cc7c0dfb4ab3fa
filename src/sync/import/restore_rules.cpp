/*
 * Weighs restores against deletions and ties a restored case to its chats again. The restore test
 * asks the database first and reads the tree's restore file only when the local answer is absent
 * or older than the deletion, so either source is enough by itself. Rebinding uses up the
 * remembered pairs of case and chat: it writes the links from them, then removes them.
 */
#include "sync/import/restore_rules.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/time.h"
#include "sync/tree/record_files.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

std::optional<std::string> local_restore(db::Connection& conn, std::string_view table, std::string_view record_id) {
  try {
    return conn.query_text("SELECT restored_at FROM sync_restores WHERE table_name = ?1 AND record_id = ?2",
                           {db::Value(table), db::Value(record_id)});
  } catch (const AppError&) {
    return std::nullopt;
  }
}

std::optional<std::string> tree_restore(const platform::Clock& clock, const SyncTree& tree,
                                        std::string_view table, std::string_view record_id) {
  try {
    auto restore = parse_restore_json(read_text_under(tree, restore_file_path(table, record_id)));
    if (!is_not_in_future(restore.restored_at, clock.now())) return std::nullopt;
    return restore.restored_at;
  } catch (const std::exception&) {
    // The catch is wider than the local look-up's because reading and parsing can raise other
    // standard exceptions too; a damaged file then costs this one answer, not the import.
    return std::nullopt;
  }
}

}  // namespace

bool restored_after_deletion(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                             std::string_view table, std::string_view record_id, std::string_view deleted_at) {
  const auto deleted = millis_or_epoch(deleted_at);
  // Times are compared as milliseconds, so a local restore at 1000 against a deletion at 1000
  // returns true without a file being read.
  if (auto local = local_restore(conn, table, record_id); local && millis_or_epoch(*local) >= deleted) return true;
  auto remote = tree_restore(clock, tree, table, record_id);
  return remote && millis_or_epoch(*remote) >= deleted;
}

void rebind_case_chats(db::Connection& conn, const platform::Clock& clock, std::string_view case_id) {
  auto columns = conn.table_columns("chat_sessions");
  if (std::find(columns.begin(), columns.end(), "investigation_id") == columns.end()) return;
  if (conn.query_int("SELECT EXISTS(SELECT 1 FROM investigations WHERE id = ?1)", {db::Value(case_id)}).value_or(0) ==
      0)
    return;
  // Only chats whose link is still NULL are taken, so one attached to another case since the
  // deletion keeps it. This must run before the DELETE below, which removes the pairs it reads.
  conn.run(
      "UPDATE chat_sessions SET investigation_id = ?1, updated_at = ?2\n"
      "         WHERE investigation_id IS NULL AND id IN (SELECT chat_id FROM deleted_case_chats WHERE case_id = ?1)",
      {db::Value(case_id), db::Value(format_iso_millis(clock.now()))});
  conn.run("DELETE FROM deleted_case_chats WHERE case_id = ?1", {db::Value(case_id)});
}

}  // namespace zelt::sync
