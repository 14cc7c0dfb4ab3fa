/*
 * Builds one history list out of two sources. The local copies come from the `versions` table,
 * capped and labelled by reason; the commits come from the space's repository, when the arguments
 * give a path and the space resolves to a folder. Both are joined and sorted by time. Without a
 * repository the local list is the whole answer.
 */
#include "versions/version_history.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "git_sync/sync_dirs.h"
#include "versions/repository_versions.h"
#include "versions/version_paths.h"

namespace zelt::versions {

namespace {

std::string local_label(std::string_view reason, std::string_view machine_name) {
  if (reason == "restore") return "before a restore";
  if (reason == "agent") return "before Zelt's edit";
  return fmt::format("you, on {}", machine_name);
}

std::vector<VersionEntry> list_local_versions(Core& core, const VersionsListArgs& args,
                                              std::string_view machine_name) {
  std::vector<VersionEntry> entries;
  db::DatabaseGuard guard(core.database());
  // An absent argument matches a NULL or empty column.
  guard.conn().for_each(
      "SELECT id, taken_at, reason, size FROM versions WHERE org_id = ?1 AND kind = ?2 "
      "AND coalesce(table_name, '') = coalesce(?3, '') AND coalesce(record_id, '') = coalesce(?4, '') "
      "AND coalesce(path, '') = coalesce(?5, '') ORDER BY taken_at DESC, rowid DESC LIMIT " +
          std::to_string(kMaxLocalVersions),
      {db::Value(args.org_id), db::Value(args.kind), db::Value(args.table), db::Value(args.record_id),
       db::Value(args.path)},
      [&](db::Statement& row) { entries.push_back(map_local_version_row(row, machine_name)); });
  return entries;
}

}  // namespace

VersionEntry map_local_version_row(db::Statement& row, std::string_view machine_name) {
  VersionEntry entry;
  // The column numbers below follow the SELECT in `list_local_versions`; change both together.
  entry.source = "local";
  entry.id = row.required_text(0);
  entry.time = row.required_text(1);
  entry.reason = row.required_text(2);
  entry.who = local_label(entry.reason, machine_name);
  entry.size = row.integer(3);
  return entry;
}

std::vector<VersionEntry> list_versions_blocking(Core& core, const VersionsListArgs& args,
                                                 const std::filesystem::path& data_dir,
                                                 std::string_view machine_name) {
  // The database guard is released when this returns, which `resolve_space_repository` below
  // needs, as it takes the guard itself.
  auto entries = list_local_versions(core, args, machine_name);
  const auto path = version_repository_path(args.kind, args.table, args.record_id, args.path);
  // The query already returned the local entries newest first, so the early returns need no sort.
  if (!path) return entries;
  const auto sync_dir = resolve_space_repository(core, data_dir, args.org_id);
  if (!sync_dir) return entries;
  auto commits = list_repository_versions(*sync_dir / git_sync::kRepoFolder, *path, kMaxRepositoryVersions);
  entries.insert(entries.end(), std::make_move_iterator(commits.begin()), std::make_move_iterator(commits.end()));
  // Times are compared as text, so both sources must write them in a form whose text order is time
  // order. Equal texts keep their order: local copies before commits, and among local copies the
  // later rowid first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const VersionEntry& a, const VersionEntry& b) { return a.time > b.time; });
  return entries;
}

}  // namespace zelt::versions
