/*
 * Carries out a merge in three stages under one guard: work out, write, clean up. The plan comes
 * first and also refuses a wrong pair; then the section pairs, the stored path and the figures
 * folder are taken while the dropped document's row still exists. The transaction moves or drops
 * what pointed at its sections and deletes the document. Disk files go only after the commit, so a
 * failed transaction leaves them in place.
 */
#include "ai/consolidation/document_merge_apply.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ai/consolidation/document_sections.h"
#include "core/error.h"
#include "core/files.h"
#include "documents/app_data_path.h"
#include "sync/import/deletion_marks.h"
#include "sync/tables/file_names.h"

namespace zelt::ai {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStoredPath = "SELECT file_path FROM kb_documents WHERE id = ?1";
// Asked after the dropped document's row is gone, so a hit means that another document still uses
// the file.
constexpr std::string_view kPathStillNamed = "SELECT EXISTS(SELECT 1 FROM kb_documents WHERE file_path = ?1)";

constexpr std::string_view kDropCaseRefs =
    "DELETE FROM investigation_links WHERE entity_type = 'kb_node' AND entity_id = ?1";
constexpr std::string_view kClearTeaching = "UPDATE teaching_events SET node_id = NULL WHERE node_id = ?1";
// The reference is copied, not changed in place, and the old row is then deleted by kDropCaseRefs.
// Where the partner already has the same reference the copy is ignored, so one remains.
constexpr std::string_view kCopyCaseRefs =
    "INSERT OR IGNORE INTO investigation_links (investigation_id, entity_type, entity_id, link_role) SELECT "
    "investigation_id, entity_type, ?2, link_role FROM investigation_links WHERE entity_type = 'kb_node' AND "
    "entity_id = ?1";
// Leaves two kinds of link on the dropped section: one to the partner itself, which would become a
// link from a node to itself, and one whose target and type the partner already has.
constexpr std::string_view kMoveOutgoing =
    "UPDATE kb_links SET source_node_id = ?2 WHERE source_node_id = ?1 AND target_node_id != ?2 AND NOT EXISTS "
    "(SELECT 1 FROM kb_links k WHERE k.source_node_id = ?2 AND k.target_node_id = kb_links.target_node_id AND "
    "k.link_type = kb_links.link_type)";
constexpr std::string_view kMoveIncoming =
    "UPDATE kb_links SET target_node_id = ?2 WHERE target_node_id = ?1 AND source_node_id != ?2 AND NOT EXISTS "
    "(SELECT 1 FROM kb_links k WHERE k.target_node_id = ?2 AND k.source_node_id = kb_links.source_node_id AND "
    "k.link_type = kb_links.link_type)";
constexpr std::string_view kMoveReviews = "UPDATE kb_reviews SET node_id = ?2 WHERE node_id = ?1";
constexpr std::string_view kMoveTeaching = "UPDATE teaching_events SET node_id = ?2 WHERE node_id = ?1";

std::optional<std::string> stored_file_path(db::Connection& conn, std::string_view drop) {
  try {
    return conn.query_text(kStoredPath, {db::Value(drop)});
  } catch (const AppError&) {
    // Without a readable path the merge still goes on; just the stored file stays.
    return std::nullopt;
  }
}

void carry_out(db::Connection& conn, const SectionMatches& matches, std::string_view org_id, std::string_view drop) {
  db::Transaction tx(conn);
  // Taken before the first deletion, since restoring it below covers what was recorded after it.
  const std::int64_t mark = sync::deleted_records_mark(conn);
  for (const auto& [section, partner] : matches) {
    if (!partner) {
      conn.run(kDropCaseRefs, {db::Value(section)});
      conn.run(kClearTeaching, {db::Value(section)});
      continue;
    }
    const std::vector<db::Value> pair{db::Value(section), db::Value(*partner)};
    conn.run(kCopyCaseRefs, pair);
    conn.run(kDropCaseRefs, {db::Value(section)});
    conn.run(kMoveOutgoing, pair);
    conn.run(kMoveIncoming, pair);
    conn.run(kMoveReviews, pair);
    conn.run(kMoveTeaching, pair);
  }
  conn.run("DELETE FROM pending_kb_links WHERE document_id = ?1", {db::Value(drop)});
  // Comes after the moves, so that what is to be kept has already left the document's sections.
  conn.run("DELETE FROM kb_documents WHERE id = ?1 AND org_id = ?2", {db::Value(drop), db::Value(org_id)});
  // A merged copy is not something the user deleted: it stays out of Recently
  // deleted, while the deletions still travel to the other computers.
  sync::restore_deleted_records_mark(conn, mark);
  tx.commit();
}

// The stored path is a column the page can write, so it may name any file of
// the user's: only a file inside the data directory is ever removed.
void remove_stored_file(db::Connection& conn, const std::string& stored, const fs::path& data_dir) {
  try {
    auto still = conn.prepare_cached(kPathStillNamed);
    still.bind(1, db::Value(stored));
    if (!still.step() || still.integer(0) != 0) return;
    std::error_code ec;
    // Resolves links and ".." before the comparison, so a path that merely starts with the data
    // directory but leads out of it is not accepted. A file that no longer exists ends here with
    // an error code.
    const fs::path file = fs::canonical(fs::path(stored), ec);
    if (ec || !path_is_within(file, documents::canonical_data_dir(data_dir)) || fs::is_directory(file, ec)) return;
    ::unlink(file.c_str());
  } catch (const AppError&) {
  }
}

void remove_figures(db::Connection& conn, const fs::path& folder, std::string_view drop) {
  try {
    // The lookup ignores case because on a file system that does so too, the documents "Doc1" and
    // "doc1" would share one figures folder. If the lookup fails, the folder stays.
    if (document_id_exists(conn, drop)) return;
  } catch (const AppError&) {
    return;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

MergeReport apply_document_merge(db::DatabaseSlot& slot, std::string_view org_id, std::string_view keep,
                                 std::string_view drop, const fs::path& data_dir) {
  db::DatabaseGuard guard(slot);
  auto& conn = guard.conn();
  MergeReport report = plan_document_merge(conn, org_id, keep, drop);
  const auto keep_sections = load_document_sections(conn, keep);
  const SectionMatches matches = match_sections(load_document_sections(conn, drop), keep_sections);
  // Must be read before carry_out deletes the row that holds it.
  const std::optional<std::string> stored = stored_file_path(conn, drop);
  std::optional<fs::path> figures;
  // The id becomes a folder name, so for an id that fails the file name check no folder is
  // touched.
  if (sync::is_safe_file_name(drop)) figures = data_dir / "figures" / std::string(drop);

  carry_out(conn, matches, org_id, drop);

  if (stored) remove_stored_file(conn, *stored, data_dir);
  if (figures) remove_figures(conn, *figures, drop);
  return report;
}

}  // namespace zelt::ai
