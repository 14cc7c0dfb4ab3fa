#pragma once
// libgit2 for the whole process: set up once, on first use, and never shut
// down (handles may live until the process ends), and its objects owned by
// handles that free them on every path.
#include <git2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::git_sync {

// Sets libgit2 up once per process (and registers the time-limited socket
// stream of git_stream.h and the TLS stream of git_tls_stream.h over it);
// every user of libgit2 calls it first.
void ensure_git_library();

template <class T, void (*Free)(T*)>
struct GitFree {
  void operator()(T* object) const { Free(object); }
};
template <class T, void (*Free)(T*)>
using GitHandle = std::unique_ptr<T, GitFree<T, Free>>;

using Repository = GitHandle<git_repository, git_repository_free>;
using Reference = GitHandle<git_reference, git_reference_free>;
using Commit = GitHandle<git_commit, git_commit_free>;
using Tree = GitHandle<git_tree, git_tree_free>;
using TreeEntry = GitHandle<git_tree_entry, git_tree_entry_free>;
using Blob = GitHandle<git_blob, git_blob_free>;
using Revwalk = GitHandle<git_revwalk, git_revwalk_free>;
using Signature = GitHandle<git_signature, git_signature_free>;
using Index = GitHandle<git_index, git_index_free>;
using Remote = GitHandle<git_remote, git_remote_free>;
using AnnotatedCommit = GitHandle<git_annotated_commit, git_annotated_commit_free>;
using StatusList = GitHandle<git_status_list, git_status_list_free>;
using Diff = GitHandle<git_diff, git_diff_free>;
using Config = GitHandle<git_config, git_config_free>;
using Object = GitHandle<git_object, git_object_free>;
using IndexConflicts = GitHandle<git_index_conflict_iterator, git_index_conflict_iterator_free>;

// Throws the AppError of `describe_git_error` for a libgit2 call that returned
// a negative code; other codes pass.
void check_git(int code);

// The repository whose working tree or git folder is exactly `dir` (no search
// upwards). Throws the AppError of `describe_git_error`.
Repository open_repository(const std::filesystem::path& dir);

// The commit's id as 40 lowercase hex digits.
std::string oid_text(const git_oid& id);
// The id of a text of 40 hex digits; none for any other text.
std::optional<git_oid> parse_oid(std::string_view text);
// The same for an id a person gives: any other text (shorter, longer, not
// hexadecimal) throws AppError Other "That is not a commit id: a commit id is
// 40 hexadecimal digits.", since libgit2 alone would read the first 40 digits
// of a longer one and ignore the rest.
git_oid parse_commit_id(std::string_view text);

// The commit HEAD resolves to; none when HEAD is unborn or does not resolve.
std::optional<git_oid> head_commit_id(git_repository* repo);
// The merge base of two commits; none when the histories are unrelated or it
// cannot be computed.
std::optional<git_oid> merge_base(git_repository* repo, const git_oid& one, const git_oid& two);

// The commit with that id, its tree, the first parent. Throw as `check_git`.
Commit lookup_commit(git_repository* repo, const git_oid& id);
Tree commit_tree(const git_commit* commit);
Commit first_parent(const git_commit* commit);

// The entry at a "/"-separated path of the tree, sub-trees followed; none when
// it is absent or cannot be read.
TreeEntry find_tree_entry(const git_tree* tree, const char* path);

}  // namespace zelt::git_sync
