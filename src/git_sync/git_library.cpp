/*
 * Wraps the libgit2 calls shared by the sync code. Raw pointers go straight into owning handles,
 * and failures either throw through check_git or become an empty result where absence is an
 * ordinary answer. Only open_repository sets the library up itself; the other functions expect
 * that to have happened.
 */
#include "git_sync/git_library.h"

#include <cctype>
#include <mutex>

#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/remote/git_stream.h"
#include "git_sync/remote/git_tls_stream.h"

namespace zelt::git_sync {

void ensure_git_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    git_libgit2_init();
    register_git_stream();
    register_git_tls_stream();
  });
}

std::string oid_text(const git_oid& id) {
  // One byte more than the 40 digits, for the terminating zero.
  char text[GIT_OID_HEXSZ + 1] = {};
  git_oid_tostr(text, sizeof text, &id);
  return text;
}

std::optional<git_oid> parse_oid(std::string_view text) {
  if (text.size() != GIT_OID_HEXSZ) return std::nullopt;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  git_oid id;
  if (git_oid_fromstrn(&id, text.data(), text.size()) < 0) return std::nullopt;
  return id;
}

git_oid parse_commit_id(std::string_view text) {
  const auto id = parse_oid(text);
  if (!id) throw AppError::other("That is not a commit id: a commit id is 40 hexadecimal digits.");
  return *id;
}

std::optional<git_oid> head_commit_id(git_repository* repo) {
  git_reference* raw = nullptr;
  if (git_repository_head(&raw, repo) < 0) return std::nullopt;
  const Reference head(raw);
  const git_oid* target = git_reference_target(head.get());
  if (!target) return std::nullopt;
  // The target points into the reference, so the id is copied out before head frees it.
  return *target;
}

std::optional<git_oid> merge_base(git_repository* repo, const git_oid& one, const git_oid& two) {
  git_oid base;
  if (git_merge_base(&base, repo, &one, &two) < 0) return std::nullopt;
  return base;
}

void check_git(int code) {
  // Call it right after the failing call, on the same thread, since a later libgit2 call may
  // replace the recorded error.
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
  // A root commit has no parent 0, so this throws for it.
  check_git(git_commit_parent(&parent, commit, 0));
  return Commit(parent);
}

TreeEntry find_tree_entry(const git_tree* tree, const char* path) {
  git_tree_entry* entry = nullptr;
  // A missing path is an expected answer, so the error is dropped instead of thrown.
  if (git_tree_entry_bypath(&entry, tree, path) < 0) return nullptr;
  return TreeEntry(entry);
}

}  // namespace zelt::git_sync
