#include "git_sync/git_library.h"

#include <mutex>

#include "git_sync/git_errors.h"

namespace zelt::git_sync {

void ensure_git_library() {
  static std::once_flag once;
  std::call_once(once, [] { git_libgit2_init(); });
}

void check_git(int code) {
  if (code < 0) throw last_git_error(code);
}

Repository open_repository(const std::filesystem::path& dir) {
  ensure_git_library();
  git_repository* repo = nullptr;
  check_git(git_repository_open(&repo, dir.c_str()));
  return Repository(repo);
}

Commit lookup_commit(git_repository* repo, const git_oid& id) {
  git_commit* commit = nullptr;
  check_git(git_commit_lookup(&commit, repo, &id));
  return Commit(commit);
}

Tree commit_tree(const git_commit* commit) {
  git_tree* tree = nullptr;
  check_git(git_commit_tree(&tree, commit));
  return Tree(tree);
}

Commit first_parent(const git_commit* commit) {
  git_commit* parent = nullptr;
  check_git(git_commit_parent(&parent, commit, 0));
  return Commit(parent);
}

TreeEntry find_tree_entry(const git_tree* tree, const char* path) {
  git_tree_entry* entry = nullptr;
  if (git_tree_entry_bypath(&entry, tree, path) < 0) return nullptr;
  return TreeEntry(entry);
}

}  // namespace zelt::git_sync
