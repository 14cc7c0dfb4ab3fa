/*
 * Writes an old version back over the current state. `restore_version` fetches the text, then
 * branches by kind: a record's text is parsed into a row and upserted, a file's text goes to its
 * resolved place on disk. Either way the checks come first, then a copy of what is there now, then
 * the write, because the write replaces what the copy must hold.
 */
#include "versions/version_restore.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json_node.h"
#include "core/utf8_text.h"
#include "sync/history/record_restore.h"
#include "sync/merge/record_versions.h"
#include "sync/tables/file_names.h"
#include "versions/file_versions.h"
#include "versions/version_content.h"
#include "versions/workspace_files.h"

namespace zelt::versions {

namespace {

Json parse_row_object(std::string_view text) {
  json::Node node;
  try {
    node = json::parse_strict(text);
  } catch (const json::ParseError& e) {
    throw AppError::json(e.what());
  }
  // The text null, which a record version without a row yields, is valid JSON but stops here
  // before it can reach the table.
  if (!node.is_object())
    throw AppError::json(fmt::format("invalid type: {}, expected a map at line {} column {}",
                                     json::describe_found(node), node.end.line, node.end.column));
  return json::to_json(node);
}

void restore_record(Core& core, const VersionContentArgs& args, std::string_view text) {
  if (!args.table || !args.record_id) throw AppError::other("Say which record");
  const sync::SyncedTable* table = sync::find_synced_table(*args.table);
  if (!table) throw AppError::other("Unknown table");
  Json row = parse_row_object(text);
  // The old row carries its old time, while the restore is a change made now. A table without such
  // a column takes the row as it was.
  if (table->timestamp_column) row[std::string(*table->timestamp_column)] = now_iso(core);
  snapshot_record_before_restore(core, args.org_id, *args.table, *args.record_id, *table, row);
}

// The space id must name one folder and the path stay below it; both come
// from the page.
bool is_workspace_path(std::string_view space_id, std::string_view path) {
  return sync::is_safe_relative_path(path) && sync::is_safe_relative_path(space_id) &&
         space_id.find('/') == std::string_view::npos;
}

void restore_file(Core& core, const VersionContentArgs& args, std::string_view text) {
  if (!args.path) throw AppError::other("Say which file");
  if (!is_workspace_path(args.org_id, *args.path)) throw AppError::other("Not a workspace path");
  // The check above sees only the names; this call also follows links on disk and gives none when
  // they lead out of the space's folder.
  const auto target = resolve_space_file(resolve_app_data_dir(core), args.org_id, *args.path);
  if (!target) throw AppError::other("Not a workspace path");
  // A missing file or one that is not text has nothing to keep.
  if (auto current = read_file(*target); current && is_valid_utf8(*current))
    snapshot_file_before_restore(core, args.org_id, *args.path, *current);
  write_workspace_file(*target, text);
}

}  // namespace

void snapshot_record_before_restore(Core& core, std::string_view space_id, std::string_view table,
                                    std::string_view record_id, const sync::SyncedTable& descriptor, const Json& row) {
  // One guard spans the copy and the write, so no other holder of the guard can change the row
  // between them.
  db::DatabaseGuard guard(core.database());
  auto& conn = guard.conn();
  try {
    sync::snapshot_record_version(conn, core.clock(), space_id, table, record_id, "restore");
  } catch (const AppError&) {
    // The copy is a convenience; the restore the person asked for goes on.
  }
  sync::upsert_row_json(conn, descriptor, row);
}

void restore_version(Core& core, const VersionContentArgs& args) {
  // The text is read before the kind is checked: an unknown kind gives "Unknown kind" for a local
  // version, but "Say which file or record" once a repository is consulted.
  const std::string text = read_version_content(core, args);
  if (args.kind == "record") return restore_record(core, args, text);
  if (args.kind == "file") return restore_file(core, args, text);
  throw AppError::other("Unknown kind");
}

}  // namespace zelt::versions
