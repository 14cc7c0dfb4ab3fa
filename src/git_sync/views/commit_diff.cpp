#include "git_sync/views/commit_diff.h"

namespace zelt::git_sync {

namespace {

// The first parent's tree; none when there is no parent or it cannot be read.
Tree parent_tree(const git_commit* commit) {
  if (git_commit_parentcount(commit) == 0) return nullptr;
  git_commit* parent = nullptr;
  if (git_commit_parent(&parent, commit, 0) < 0) return nullptr;
  const Commit owned(parent);
  git_tree* tree = nullptr;
  if (git_commit_tree(&tree, owned.get()) < 0) return nullptr;
  return Tree(tree);
}

}  // namespace

Diff diff_with_first_parent(git_repository* repo, const git_commit* commit) {
  const auto tree = commit_tree(commit);
  const auto parent = parent_tree(commit);
  git_diff* diff = nullptr;
  check_git(git_diff_tree_to_tree(&diff, repo, parent.get(), tree.get(), nullptr));
  return Diff(diff);
}

}  // namespace zelt::git_sync
