/*
 * Fetches one version's text by its source: "local" is a lookup in the `versions` table, anything
 * else is read from the space's repository. On the repository side the space is turned into a sync
 * folder, the arguments into a path in the tree, and the bytes found there into text.
 */
#include "versions/version_content.h"

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "core/json_node.h"
#include "core/utf8_text.h"
#include "git_sync/sync_dirs.h"
#include "versions/repository_versions.h"
#include "versions/version_paths.h"

namespace zelt::versions {

namespace {

std::string read_local_version(Core& core, const VersionContentArgs& args) {
  db::DatabaseGuard guard(core.database());
  // The space is part of the lookup, so an id that belongs to another space is reported as not
  // kept.
  auto content = guard.conn().query_text("SELECT content FROM versions WHERE id = ?1 AND org_id = ?2",
                                         {db::Value(args.id), db::Value(args.org_id)});
  if (!content) throw AppError::not_found("That version is no longer kept");
  return *content;
}

std::string record_row_text(std::string_view file_text) {
  json::Node file;
  try {
    file = json::parse_strict(file_text);
  } catch (const json::ParseError& e) {
    throw AppError::json(e.what());
  }
  const Json value = json::to_json(file);
  // A file holding {"row":{"b":1,"a":2}} gives {"a":2,"b":1}; one without a row gives the text
  // null, which a restore then refuses because it is no object.
  if (!value.is_object() || !value.contains("row")) return "null";
  // Members in ascending byte order, as the version store keeps a record's row.
  return dump_compact(sort_keys(value.at("row")));
}

}  // namespace

std::string read_version_content(Core& core, const VersionContentArgs& args) {
  const auto data_dir = resolve_app_data_dir(core);
  if (args.source == "local") return read_local_version(core, args);

  const auto sync_dir = resolve_space_repository(core, data_dir, args.org_id);
  if (!sync_dir) throw AppError::other("That version is in another space's repository.");
  const auto path = version_repository_path(args.kind, args.table, args.record_id, args.path);
  if (!path) throw AppError::other("Say which file or record");
  const std::string bytes = read_repository_file(*sync_dir / git_sync::kRepoFolder, args.id, *path);
  if (args.kind == "record") return record_row_text(bytes);
  return utf8_lossy(bytes);
}

}  // namespace zelt::versions
