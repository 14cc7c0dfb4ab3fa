/*
 * Intersects two tree diffs, merge base to old head and old head to new head, to find what both
 * sides of a merge touched, and deletes the matching seen rows in one database call. Record files
 * are resolved to a table and id through their JSON as it stands in the working tree at that
 * moment; workspace files are keyed by path. A commit or diff that cannot be read yields an empty
 * set, so nothing is forgotten for it, while database errors reach the caller.
 */
#include "git_sync/repository/both_changed.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "git_sync/git_library.h"
#include "sync/export/sync_bookkeeping.h"
#include "sync/space/team_spaces.h"
#include "sync/tree/tree_readers.h"

namespace zelt::git_sync {

namespace {

std::optional<Tree> tree_of(git_repository* repo, const git_oid& id) {
  git_commit* raw = nullptr;
  if (git_commit_lookup(&raw, repo, &id) < 0) return std::nullopt;
  const Commit commit(raw);
  git_tree* tree = nullptr;
  if (git_commit_tree(&tree, commit.get()) < 0) return std::nullopt;
  return Tree(tree);
}

// The paths that differ between two commits; empty when either cannot be read.
std::set<std::string> changed_between(git_repository* repo, const git_oid& from, const git_oid& to) {
  auto a = tree_of(repo, from);
  auto b = tree_of(repo, to);
  if (!a || !b) return {};
  git_diff* raw = nullptr;
  if (git_diff_tree_to_tree(&raw, repo, a->get(), b->get(), nullptr) < 0) return {};
  const Diff diff(raw);
  std::set<std::string> paths;
  for (std::size_t i = 0, n = git_diff_num_deltas(diff.get()); i < n; ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
    const char* path = delta->new_file.path ? delta->new_file.path : delta->old_file.path;
    if (!path) continue;
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    paths.insert(std::move(text));
  }
  return paths;
}

// The file's content decides, not its name: whatever fails to read or parse, or lacks a string
// "table" and "id", names no record and the caller passes over it.
std::optional<sync::RecordRef> record_named_by(const std::filesystem::path& workdir, const std::string& path) {
  try {
    const Json value = Json::parse(sync::read_text_under(workdir, path));
    if (!value.is_object()) return std::nullopt;
    const auto table = value.find("table");
    const auto id = value.find("id");
    if (table == value.end() || id == value.end() || !table->is_string() || !id->is_string()) return std::nullopt;
    return sync::RecordRef{table->get<std::string>(), id->get<std::string>()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void forget_seen_for_both_changed(git_repository* repo, const std::filesystem::path& workdir,
                                  std::string_view space_id, const git_oid& merge_base, const git_oid& old_head,
                                  const git_oid& new_head, sync::DatabaseRunner& database) {
  if (git_oid_equal(&merge_base, &old_head)) return;
  const auto local = changed_between(repo, merge_base, old_head);
  // Measured from the old head, not the merge base: a path whose merged content equals the local
  // one is no difference here and keeps its seen row. If the base holds 1, the local side 2 and
  // the merge 3, the path is in both sets; if the merge kept 2, it is in the local set only.
  const auto incoming = changed_between(repo, old_head, new_head);

  std::vector<sync::RecordRef> records;
  for (const auto& path : local)
    if (path.starts_with("records/") && path.ends_with(".json") && incoming.contains(path))
      if (auto record = record_named_by(workdir, path)) records.push_back(std::move(*record));

  constexpr std::string_view prefix = "workspace/";
  std::vector<std::string> files;
  for (const auto& path : incoming)
    if (path.starts_with(prefix) && local.contains(path)) files.push_back(path.substr(prefix.size()));

  if (records.empty() && files.empty()) return;
  database([&](db::Connection& conn) {
    // The key stands in the table's place, so files and records share one delete. A file goes in
    // without the prefix: "workspace/notes/a.txt" is looked up as "notes/a.txt".
    const std::string key = sync::workspace_seen_key(conn, space_id);
    for (const auto& file : files) records.push_back({key, file});
    sync::delete_seen_rows(conn, records);
  });
}

}  // namespace zelt::git_sync
