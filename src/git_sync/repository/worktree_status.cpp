/*
 * Takes a snapshot of a working tree's git status and turns it into changed paths, a verdict on
 * whether they deserve a commit, and entries in the index. A caller builds WorktreeChanges once
 * its files are written, gives paths() to has_real_changes, and then stages the same snapshot or
 * hands the paths to restore_paths_from_head. The snapshot is not refreshed, so later writes do
 * not show up in it. Machine files are judged by comparing the JSON on disk with the blob in HEAD.
 */
#include "git_sync/repository/worktree_status.h"

#include <cstring>
#include <optional>

#include "core/error.h"
#include "core/json.h"
#include "core/utf8_text.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/repository/plain_attributes.h"
#include "git_sync/repository/unfiltered_add.h"
#include "sync/tree/tree_readers.h"

namespace zelt::git_sync {

namespace {

std::optional<Json> parse_json(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Gives nullopt for each failure alike: no HEAD, a lookup that fails, a path HEAD lacks or one
// that names a folder. machine_file_changed then treats the file as new.
std::optional<std::string> head_file(git_repository* repo, const std::string& path) {
  const auto head = head_commit_id(repo);
  if (!head) return std::nullopt;
  git_commit* raw = nullptr;
  if (git_commit_lookup(&raw, repo, &*head) < 0) return std::nullopt;
  const Commit commit(raw);
  git_tree* raw_tree = nullptr;
  if (git_commit_tree(&raw_tree, commit.get()) < 0) return std::nullopt;
  const Tree tree(raw_tree);
  const TreeEntry entry = find_tree_entry(tree.get(), path.c_str());
  if (!entry || git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB) return std::nullopt;
  git_blob* raw_blob = nullptr;
  if (git_blob_lookup(&raw_blob, repo, git_tree_entry_id(entry.get())) < 0) return std::nullopt;
  const Blob blob(raw_blob);
  // The bytes are copied with their explicit size while `blob` still owns them: blob content may
  // hold zero bytes and goes away with the blob.
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                     static_cast<std::size_t>(git_blob_rawsize(blob.get())));
}

// Absent equals absent; otherwise the values compare as JSON values.
bool same_member(const Json& a, const Json& b, const char* name) {
  // find() is asked only of objects, so in an array, a number or a string the member counts as
  // absent.
  const auto x = a.is_object() ? a.find(name) : a.end();
  const auto y = b.is_object() ? b.find(name) : b.end();
  const bool has_x = a.is_object() && x != a.end();
  const bool has_y = b.is_object() && y != b.end();
  if (has_x != has_y) return false;
  return !has_x || json_equal_strict(*x, *y);
}

// When both sides are JSON objects and only some third member differs, the answer is false, so
// that file alone causes no commit.
bool machine_file_changed(const std::string& path, git_repository* repo) {
  const char* workdir = git_repository_workdir(repo);
  if (!workdir) return false;
  std::string current;
  try {
    current = sync::read_text_under(workdir, path);
  } catch (const AppError&) {
    return false;
  }
  const auto before = head_file(repo, path);
  if (!before) return true;
  const auto old_value = parse_json(*before);
  const auto new_value = parse_json(current);
  if (!old_value || !new_value) return true;
  return !same_member(*old_value, *new_value, "name") || !same_member(*old_value, *new_value, "app_version");
}

}  // namespace

WorktreeChanges::WorktreeChanges(git_repository* repo) {
  git_status_options options = GIT_STATUS_OPTIONS_INIT;
  options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
  options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                  GIT_STATUS_OPT_INCLUDE_IGNORED | GIT_STATUS_OPT_RECURSE_IGNORED_DIRS;
  git_status_list* raw = nullptr;
  check_git(git_status_list_new(&raw, repo, &options));
  status_ = StatusList(raw);
}

std::vector<std::string> WorktreeChanges::paths() const {
  std::vector<std::string> paths;
  for (std::size_t i = 0, n = git_status_list_entrycount(status_.get()); i < n; ++i) {
    const git_status_entry* entry = git_status_byindex(status_.get(), i);
    const char* path = nullptr;
    // A file staged and then changed again has both deltas in one entry; taking the staged side
    // first lists its path once.
    if (entry->head_to_index && entry->head_to_index->old_file.path) path = entry->head_to_index->old_file.path;
    else if (entry->index_to_workdir && entry->index_to_workdir->old_file.path)
      path = entry->index_to_workdir->old_file.path;
    if (!path || !is_valid_utf8(path)) continue;
    paths.emplace_back(path);
  }
  return paths;
}

bool WorktreeChanges::empty() const { return git_status_list_entrycount(status_.get()) == 0; }

bool WorktreeChanges::touches_nested_attributes() const {
  for (std::size_t i = 0, n = git_status_list_entrycount(status_.get()); i < n; ++i) {
    const git_status_entry* entry = git_status_byindex(status_.get(), i);
    // Either delta can be null, depending on where the change sits. Both file sides are looked at,
    // so removing a nested attributes file counts like adding one.
    for (const git_diff_delta* delta : {entry->head_to_index, entry->index_to_workdir}) {
      if (!delta) continue;
      for (const char* path : {delta->old_file.path, delta->new_file.path})
        if (path && is_nested_attributes_file(path)) return true;
    }
  }
  return false;
}

void WorktreeChanges::stage(git_index* index) const {
  // No rename flag is needed: the constructor does not ask for rename detection, so a moved file
  // shows as one deletion and one new file.
  constexpr unsigned kAdded = GIT_STATUS_WT_NEW | GIT_STATUS_WT_MODIFIED | GIT_STATUS_WT_TYPECHANGE |
                              GIT_STATUS_IGNORED | GIT_STATUS_CONFLICTED;
  // Decided before anything is staged: what the index and the tree hold now.
  git_repository* repo = git_index_owner(index);
  // A changed nested attributes file could give paths below it other filters, so one such change
  // sends the whole call through git_index_add_bypath. An index without an owning repository goes
  // that way too.
  const bool unfiltered = repo && only_zelt_attributes(repo) && !touches_nested_attributes();
  const std::filesystem::path workdir = unfiltered ? git_repository_workdir(repo) : "";
  for (std::size_t i = 0, n = git_status_list_entrycount(status_.get()); i < n; ++i) {
    const git_status_entry* entry = git_status_byindex(status_.get(), i);
    const git_diff_delta* delta = entry->index_to_workdir;
    if (!delta) continue;  // staged already: the index holds it
    if (entry->status & GIT_STATUS_WT_DELETED) {
      if (delta->old_file.path) check_git(git_index_remove_bypath(index, delta->old_file.path));
    } else if (entry->status & kAdded) {
      // The test for an empty path has to come before the last character is read, or strlen(path)
      // - 1 would wrap around.
      const char* path = delta->new_file.path;
      // A folder entry (a nested repository) is no file to add.
      if (!path || !*path || path[std::strlen(path) - 1] == '/') continue;
      // A conflict whose file is gone leaves the path removed.
      const bool conflicted = entry->status & GIT_STATUS_CONFLICTED;
      // add_unfiltered returning false means it did nothing, so the same path then goes to
      // git_index_add_bypath; its errors are thrown, not turned into that fallback.
      const int added =
          unfiltered && !conflicted && add_unfiltered(index, workdir, path) ? 0 : git_index_add_bypath(index, path);
      if (added < 0 && conflicted)
        check_git(git_index_remove_bypath(index, path));
      else
        check_git(added);
    }
  }
}

std::vector<std::string> list_changed_paths(git_repository* repo) { return WorktreeChanges(repo).paths(); }

bool has_real_changes(const std::vector<std::string>& paths, git_repository* repo) {
  for (const auto& path : paths) {
    if (path == "manifest.json") continue;
    if (!path.starts_with("machines/")) return true;
    if (machine_file_changed(path, repo)) return true;
  }
  return false;
}

void restore_paths_from_head(git_repository* repo, const std::vector<std::string>& paths) {
  // The empty list must stop here: libgit2 takes an empty path list as no restriction, and the
  // forced checkout would overwrite every changed tracked file.
  if (!head_commit_id(repo) || paths.empty()) return;
  std::vector<char*> texts;
  // git_strarray wants mutable pointers, hence the cast. They borrow the strings in `paths`, which
  // outlive the checkout call.
  for (const auto& path : paths) texts.push_back(const_cast<char*>(path.c_str()));
  git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
  // Literal paths: a name holding "*" stands for itself.
  options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
  options.paths = git_strarray{texts.data(), texts.size()};
  check_git(git_checkout_head(repo, &options));
}

}  // namespace zelt::git_sync
