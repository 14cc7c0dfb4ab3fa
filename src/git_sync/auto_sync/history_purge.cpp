#include "git_sync/auto_sync/history_purge.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/core.h"
#include "core/db/slot.h"
#include "core/time.h"
#include "sync/tables/file_names.h"

namespace zelt::git_sync {

namespace {

// Stored stamps are texts of one fixed form, so comparing texts compares times.
std::string purge_cutoff(const Core& core) { return format_iso_millis(core.clock().now() - kHistoryKeptFor); }

void purge_old_versions(Core& core) {
  try {
    db::with_database(core.database(), [&](db::Connection& conn) {
      conn.run("DELETE FROM versions WHERE taken_at < ?1", {db::Value(purge_cutoff(core))});
    });
  } catch (const std::exception&) {
    // Old versions wait for the next start.
  }
}

// The ids of documents whose last trace the purge removed: no row, and no
// other deletion row.
std::vector<std::string> purge_old_deletions(db::Connection& conn, const std::string& cutoff) {
  std::vector<std::string> expiring;
  conn.for_each(
      "SELECT DISTINCT record_id FROM deleted_records WHERE table_name = 'kb_documents' AND deleted_at < ?1",
      {db::Value(cutoff)}, [&](db::Statement& row) { expiring.push_back(row.text(0)); });
  conn.run("DELETE FROM deleted_records WHERE deleted_at < ?1", {db::Value(cutoff)});
  conn.run("DELETE FROM deleted_case_chats WHERE deleted_at < ?1", {db::Value(cutoff)});
  std::vector<std::string> gone;
  for (const std::string& id : expiring) {
    const bool kept = conn.query_int("SELECT EXISTS(SELECT 1 FROM kb_documents WHERE id = ?1 COLLATE NOCASE)\n"
                                     "OR EXISTS(SELECT 1 FROM deleted_records WHERE table_name = 'kb_documents' AND "
                                     "record_id = ?1 COLLATE NOCASE)",
                                     {db::Value(id)})
                          .value_or(1) != 0;
    if (!kept) gone.push_back(id);
  }
  return gone;
}

void purge_old_deletions_and_figures(Core& core) {
  std::filesystem::path data_dir;
  std::vector<std::string> gone;
  try {
    data_dir = resolve_app_data_dir(core);
    gone = db::with_database(core.database(),
                             [&](db::Connection& conn) { return purge_old_deletions(conn, purge_cutoff(core)); });
  } catch (const std::exception&) {
    return;
  }
  for (const std::string& id : gone) {
    // An id from the records (perhaps another computer's) names a folder only
    // when it is one plain file name.
    if (!sync::is_safe_file_name(id)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(data_dir / "figures" / id, ignored);
  }
}

}  // namespace

void purge_expired_history(Core& core) {
  purge_old_versions(core);
  purge_old_deletions_and_figures(core);
}

}  // namespace zelt::git_sync
