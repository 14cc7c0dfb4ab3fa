/*
 * Reads a space repository's history through libgit2 in two ways: listing walks back from HEAD and
 * turns commits into entries, while reading goes straight from one commit id to the bytes at a
 * path. Both pass from commit to tree to entry to blob, with owning wrappers around the handles.
 * They treat trouble differently: the listing passes over a commit it cannot read, and the reading
 * throws.
 */
#include "versions/repository_versions.h"

#include <optional>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/commit_time.h"
#include "git_sync/git_library.h"

namespace zelt::versions {

namespace {

using namespace git_sync;

std::string oid_text(const git_oid* id) {
  char text[GIT_OID_HEXSZ + 1] = {};
  git_oid_tostr(text, sizeof text, id);
  return text;
}

std::optional<Repository> open_if_any(const std::filesystem::path& repo_dir) {
  try {
    return open_repository(repo_dir);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

// In a repository without a first commit HEAD names an unborn branch. libgit2 reports that as an
// error, which here means false, so the listing answers empty instead of failing at
// `git_revwalk_push_head`.
bool has_head(git_repository* repo) {
  git_reference* head = nullptr;
  if (git_repository_head(&head, repo) < 0) return false;
  Reference owned(head);
  return true;
}

std::int64_t blob_size(git_repository* repo, const git_tree_entry* entry) {
  git_blob* blob = nullptr;
  // An entry that is no blob, such as a directory at the path, fails the lookup and gives 0, so
  // its version is still listed.
  if (git_blob_lookup(&blob, repo, git_tree_entry_id(entry)) < 0) return 0;
  Blob owned(blob);
  return static_cast<std::int64_t>(git_blob_rawsize(blob));
}

// Whether the commit's first parent lacks the entry or holds other content;
// a parent that cannot be read counts as lacking it.
bool changed_since_parent(const git_commit* commit, const git_tree_entry* entry, const char* path) {
  if (git_commit_parentcount(commit) == 0) return true;
  try {
    const Commit parent = first_parent(commit);
    const Tree parent_tree = commit_tree(parent.get());
    const TreeEntry before = find_tree_entry(parent_tree.get(), path);
    // Equal ids mean equal content, since git names an object by the hash of its content, so no
    // bytes are compared. Only the first parent counts: a merge that brings in a side branch's
    // edit is listed, and so is the side commit when the walk reaches it.
    return !before || !git_oid_equal(git_tree_entry_id(before.get()), git_tree_entry_id(entry));
  } catch (const AppError&) {
    return true;
  }
}

std::optional<VersionEntry> version_of_commit(git_repository* repo, const git_oid& id, const std::string& path) {
  try {
    const Commit commit = lookup_commit(repo, id);
    const Tree tree = commit_tree(commit.get());
    const TreeEntry entry = find_tree_entry(tree.get(), path.c_str());
    if (!entry || !changed_since_parent(commit.get(), entry.get(), path.c_str())) return std::nullopt;
    const git_signature* author = git_commit_author(commit.get());
    VersionEntry version;
    version.source = "sync";
    version.id = oid_text(&id);
    version.time = format_commit_time(commit.get());
    version.who = commit_author_label(author && author->name ? author->name : "");
    version.reason = "sync";
    version.size = blob_size(repo, entry.get());
    return version;
  } catch (const AppError&) {
    return std::nullopt;  // a commit or tree that cannot be read is passed over
  }
}

}  // namespace

std::string commit_author_label(std::string_view author_name) {
  if (!is_valid_utf8(author_name)) return "";
  // The prefix comes off repeatedly: "Zelt on Zelt on Mac" gives "Mac", and "Zelt on " alone gives
  // an empty label.
  constexpr std::string_view kPrefix = "Zelt on ";
  while (author_name.starts_with(kPrefix)) author_name.remove_prefix(kPrefix.size());
  return std::string(author_name);
}

std::string read_repository_file(const std::filesystem::path& repo_dir, std::string_view commit_id,
                                 const std::string& path) {
  const Repository repo = open_repository(repo_dir);
  git_oid id;
  // The whole text must be the id: a longer text is refused, not cut to 40 digits.
  check_git(git_oid_fromstrn(&id, commit_id.data(), commit_id.size()));
  const Commit commit = lookup_commit(repo.get(), id);
  const Tree tree = commit_tree(commit.get());
  const TreeEntry entry = find_tree_entry(tree.get(), path.c_str());
  if (!entry) throw AppError::not_found("That version has no such file");
  git_blob* blob = nullptr;
  check_git(git_blob_lookup(&blob, repo.get(), git_tree_entry_id(entry.get())));
  const Blob owned(blob);
  // The length is passed along, so content with zero bytes stays whole; the copy is made while
  // `owned` still holds the blob.
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob)),
                     static_cast<std::size_t>(git_blob_rawsize(blob)));
}

std::vector<VersionEntry> list_repository_versions(const std::filesystem::path& repo_dir, const std::string& path,
                                                   std::size_t limit) {
  std::vector<VersionEntry> versions;
  auto repo = open_if_any(repo_dir);
  if (!repo || !has_head(repo->get())) return versions;
  git_revwalk* raw_walk = nullptr;
  check_git(git_revwalk_new(&raw_walk, repo->get()));
  const Revwalk walk(raw_walk);
  check_git(git_revwalk_push_head(walk.get()));
  check_git(git_revwalk_sorting(walk.get(), GIT_SORT_TIME));
  git_oid id;
  // The limit counts versions found, not commits visited, so a path with few changes can take the
  // walk through the whole history.
  while (versions.size() < limit) {
    const int step = git_revwalk_next(&id, walk.get());
    // A failing step may fail again on every call (the walk's preparation is
    // retried each time), so it ends the walk where skipping could spin.
    if (step != 0) break;
    if (auto version = version_of_commit(repo->get(), id, path)) versions.push_back(std::move(*version));
  }
  return versions;
}

}  // namespace zelt::versions
