/*
 * Walks the differences between a commit and its first parent and sorts them by the top folder of
 * their path. Record files become rows titled from their stored content, workspace files become
 * rows titled by path, and detail tables and new tombstones are only counted under `folded`. Paths
 * outside these folders are left out. The repository, commit and diff stay open for the whole
 * walk, because the deltas point into the diff and record contents are looked up as it goes.
 */
#include "git_sync/views/commit_changes.h"

#include <string>

#include <fmt/format.h>

#include "core/json.h"
#include "git_sync/git_library.h"
#include "git_sync/views/commit_diff.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kRecords = "records/";
constexpr std::string_view kWorkspace = "workspace/";
constexpr std::string_view kTombstones = "tombstones/";

std::string_view kind_letter(git_delta_t status) {
  switch (status) {
    case GIT_DELTA_ADDED:
      return "A";
    case GIT_DELTA_DELETED:
      return "D";
    // Whatever is neither added nor deleted, a type change included, is shown as modified.
    default:
      return "M";
  }
}

// Removes the ending as often as it occurs: "a.json.json" becomes "a".
std::string without_json_endings(std::string name) {
  while (name.ends_with(".json")) name.resize(name.size() - 5);
  return name;
}

// The blob's id and row when it reads as an object with a text "id" and an
// object "row"; none otherwise.
std::optional<std::pair<std::string, Json>> read_record_view(git_repository* repo, const git_oid& blob_id) {
  git_blob* raw = nullptr;
  if (git_blob_lookup(&raw, repo, &blob_id) < 0) return std::nullopt;
  // Frees the blob on every return below. The raw bytes belong to it, so they are parsed while it
  // lives; the returned id and row are copies.
  const Blob blob(raw);
  try {
    const auto* bytes = static_cast<const char*>(git_blob_rawcontent(blob.get()));
    const Json view = Json::parse(std::string_view(bytes, static_cast<std::size_t>(git_blob_rawsize(blob.get()))));
    if (!view.is_object()) return std::nullopt;
    auto id = view.find("id");
    auto row = view.find("row");
    if (id == view.end() || row == view.end() || !id->is_string() || !row->is_object()) return std::nullopt;
    return std::make_pair(id->get<std::string>(), *row);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "a/b/c" → ("a", "b/c"); the whole text and "" without a slash.
std::pair<std::string_view, std::string_view> first_segment(std::string_view path) {
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

void add_record_row(sync::ChangeList& list, git_repository* repo, const git_diff_delta& delta, std::string_view kind,
                    std::string_view rest) {
  auto [table, file] = first_segment(rest);
  // Changes to a detail table get no row of their own, only a count under the table's name, so
  // their blobs are not read.
  if (sync::is_detail_table(table)) {
    list.folded[std::string(table)] += 1;
    return;
  }
  // A deleted file has content only on the old side; the new side's id names no blob, and the
  // lookup would lose the record's id and title.
  const git_diff_file& side = delta.status == GIT_DELTA_DELETED ? delta.old_file : delta.new_file;
  sync::ChangeRow row;
  row.kind = std::string(kind);
  row.group = std::string(sync::change_group_of_table(table));
  row.table = std::string(table);
  if (auto view = read_record_view(repo, side.id)) {
    row.id = view->first;
    row.title = sync::derive_record_title(view->second);
  } else {
    // Without a readable view the file name stands in for both: "tasks/t1.json" gives the id and
    // title "t1".
    row.id = without_json_endings(std::string(file));
    row.title = row.id;
  }
  row.noun = std::string(sync::noun_of_table(table));
  list.rows.push_back(std::move(row));
}

}  // namespace

sync::ChangeList list_commit_changes(const std::filesystem::path& workdir, std::string_view commit_text) {
  const auto repo = open_repository(workdir);
  const git_oid id = parse_commit_id(commit_text);
  const auto commit = lookup_commit(repo.get(), id);
  const auto diff = diff_with_first_parent(repo.get(), commit.get());

  sync::ChangeList list;
  const std::size_t n = git_diff_num_deltas(diff.get());
  for (std::size_t i = 0; i < n; ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
    // With no rename detection both sides carry the same path, so either one names the file.
    const char* raw_path = delta->old_file.path && *delta->old_file.path ? delta->old_file.path : delta->new_file.path;
    const std::string_view path = raw_path ? raw_path : "";
    // "records/" is the shortest of the prefixes with 8 characters, so a shorter path cannot
    // match.
    if (path.size() < 8) continue;
    const auto kind = kind_letter(delta->status);
    if (path.starts_with(kRecords)) {
      add_record_row(list, repo.get(), *delta, kind, path.substr(kRecords.size()));
    } else if (path.size() >= 10 && path.starts_with(kWorkspace)) {
      sync::ChangeRow row;
      row.kind = std::string(kind);
      row.group = "files";
      row.table = "workspace";
      row.id = std::string(path.substr(kWorkspace.size()));
      row.title = row.id;
      row.noun = "file";
      list.rows.push_back(std::move(row));
    } else if (path.size() >= 11 && path.starts_with(kTombstones)) {
      // A new tombstone records a deletion: adding "tombstones/tasks/t1.json" raises "deleted
      // tasks" by 1. Changed or removed tombstones are not counted.
      if (kind == "A") list.folded[fmt::format("deleted {}", first_segment(path.substr(kTombstones.size())).first)] += 1;
    }
  }
  return list;
}

}  // namespace zelt::git_sync
