/*
 * Clears a team space out of the database and returns the paths to remove afterwards. Document
 * paths and ids are read first, because they come from rows and deletion records that the purges
 * take away. Chats move next, then the synced rows and the side tables go. Only then are the paths
 * chosen, since the test for a file still in use must not count the space's own rows.
 */
#include "team/space_rows_removal.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "core/core.h"
#include "core/error.h"
#include "core/ids.h"
#include "core/utf8_text.h"
#include "sync/space/workspace_folder.h"
#include "sync/tables/file_names.h"
#include "team/contained_removal.h"
#include "team/space_deleted_records.h"
#include "sync/tables/table_columns.h"

namespace zelt::team {

namespace fs = std::filesystem;

namespace {

// One table and the column in it that holds the space's id: sync_log uses space_id, the others
// org_id.
struct SideTable {
  std::string_view table;
  std::string_view column;
};

// Tables outside the sync that still carry the space's id, in deletion order.
constexpr SideTable kSideTables[] = {
    {"versions", "org_id"},      {"workspace_chunks", "org_id"}, {"kb_extraction_jobs", "org_id"},
    {"consolidation_jobs", "org_id"}, {"lookup_misses", "org_id"},  {"ai_audit_log", "org_id"},
    {"sync_log", "space_id"},
};

struct SpaceDocument {
  std::string id;
  std::optional<std::string> file_path;
};

// Rows without a file_path are kept in the list too, because their figure folder still has to go.
std::vector<SpaceDocument> space_documents(db::Connection& conn, std::string_view space_id) {
  std::vector<SpaceDocument> out;
  conn.for_each("SELECT id, file_path FROM kb_documents WHERE org_id = ?1", {db::Value(space_id)},
                [&](db::Statement& row) { out.push_back({row.text(0), row.optional_text(1)}); });
  return out;
}

// DISTINCT keeps a document with several deletion records from being listed more than once.
std::vector<std::string> deleted_document_ids(db::Connection& conn, std::string_view space_id) {
  std::vector<std::string> out;
  conn.for_each(
      "SELECT DISTINCT record_id FROM deleted_records WHERE table_name = 'kb_documents' AND org_id = ?1",
      {db::Value(space_id)}, [&](db::Statement& row) { out.push_back(row.text(0)); });
  return out;
}

}  // namespace

// Doubles as the check that the id belongs to a team space: remove_space_rows calls it only for
// its error.
std::string team_space_name(db::Connection& conn, std::string_view space_id) {
  auto name = conn.query_text("SELECT name FROM organizations WHERE id = ?1 AND kind = 'team'", {db::Value(space_id)});
  if (!name) throw AppError::other("That is not a team space.");
  return *name;
}

// Looks across all spaces, so a file shared with a document of another space counts as in use.
bool document_file_in_use(db::Connection& conn, std::string_view file_path) {
  return conn.query_int("SELECT EXISTS(SELECT 1 FROM kb_documents WHERE file_path = ?1)", {db::Value(file_path)})
             .value_or(0) != 0;
}

// Matches on org_id being the person's own id, so chats in the space under another org_id are not
// moved.
std::int64_t move_chats_to_personal_space(db::Connection& conn, std::string_view space_id, std::string_view person_id,
                                          std::string_view now) {
  return conn.run("UPDATE chat_sessions SET space_id = ?1, updated_at = ?2 WHERE org_id = ?1 AND space_id = ?3",
                  {db::Value(person_id), db::Value(now), db::Value(space_id)});
}

SpaceRowsRemoval remove_space_rows(Core& core, db::Connection& conn, const fs::path& data_dir,
                                   std::string_view space_id, std::string_view own_id) {
  if (space_id == own_id || !is_uuid_text(space_id))
    throw AppError::other("Only a team space's data can be taken off this computer.");
  (void)team_space_name(conn, space_id);
  const auto documents = space_documents(conn, space_id);
  const auto deleted_documents = deleted_document_ids(conn, space_id);
  purge_space_deleted_records(conn, space_id);
  // Moved before the purge, so that these chats no longer carry the space's id when it runs.
  const auto chats_kept = move_chats_to_personal_space(conn, space_id, own_id, now_iso(core));

  SpaceRowsRemoval out;
  out.counts = sync::purge_space_rows(conn, space_id, data_dir);
  out.counts.insert_or_assign("chats_kept", chats_kept);
  for (const auto& side : kSideTables) {
    // A database without this table or column is passed over, and its counts then hold no entry
    // for it.
    if (!sync::table_has_column(conn, side.table, side.column)) continue;
    out.counts.insert_or_assign(
        std::string(side.table),
        conn.run(fmt::format("DELETE FROM {} WHERE {} = ?1", side.table, side.column), {db::Value(space_id)}));
  }

  const auto figures = data_dir / "figures";
  for (const auto& document : documents) {
    // A path from the records (perhaps another computer's) goes only when no
    // row names it any more and it really lies in this computer's documents.
    if (document.file_path && !trim_white_space(*document.file_path).empty() &&
        !document_file_in_use(conn, *document.file_path) && is_inside_documents(data_dir, *document.file_path))
      out.paths.emplace_back(*document.file_path);
    // The id becomes a folder name here, so one that is not a plain file name is skipped rather
    // than joined to the path.
    if (sync::is_safe_file_name(document.id)) out.paths.push_back(figures / document.id);
  }
  // Documents deleted earlier have no row and so no file path to offer; only their figure folders
  // are left to list.
  for (const auto& id : deleted_documents)
    if (sync::is_safe_file_name(id)) out.paths.push_back(figures / id);
  if (const auto workspace = sync::workspace_folder(data_dir, space_id)) out.paths.push_back(*workspace);
  return out;
}

}  // namespace zelt::team
