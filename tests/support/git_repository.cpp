/*
 * Makes commits out of bytes in memory. Each commit starts the repository's index from HEAD's
 * tree, applies the changes to it, writes it out as a tree and moves HEAD's branch to the new
 * commit. No file is written to the working folder, and author and committer share one signature,
 * so name, time and offset come from the caller.
 */
#include "support/git_repository.h"

#include "git_sync/git_errors.h"

namespace zelt::testing {

using git_sync::check_git;

TestRepository::TestRepository(const std::filesystem::path& dir) {
  git_sync::ensure_git_library();
  std::filesystem::create_directories(dir);
  git_repository_init_options options = GIT_REPOSITORY_INIT_OPTIONS_INIT;
  options.initial_head = "main";
  git_repository* repo = nullptr;
  check_git(git_repository_init_ext(&repo, dir.c_str(), &options));
  repo_.reset(repo);
}

std::string TestRepository::commit(const std::vector<FileChange>& changes, const CommitAuthor& author) {
  git_index* raw_index = nullptr;
  check_git(git_repository_index(&raw_index, repo_.get()));
  const git_sync::Index index(raw_index);

  std::optional<git_sync::Commit> parent;
  git_oid head_id;
  // HEAD names main before main has a commit, so on a fresh repository this lookup fails; the
  // first commit then starts from an emptied index and has no parent.
  if (git_reference_name_to_id(&head_id, repo_.get(), "HEAD") == 0) {
    parent = git_sync::lookup_commit(repo_.get(), head_id);
    const auto tree = git_sync::commit_tree(parent->get());
    check_git(git_index_read_tree(index.get(), tree.get()));
  } else {
    check_git(git_index_clear(index.get()));
  }
  for (const auto& [path, bytes] : changes) {
    // Only a missing value deletes; an empty string is stored as a file of zero bytes.
    if (!bytes) {
      check_git(git_index_remove_bypath(index.get(), path.c_str()));
      continue;
    }
    git_index_entry entry{};
    entry.mode = GIT_FILEMODE_BLOB;
    entry.path = path.c_str();
    check_git(git_index_add_from_buffer(index.get(), &entry, bytes->data(), bytes->size()));
  }
  check_git(git_index_write(index.get()));
  git_oid tree_id;
  check_git(git_index_write_tree(&tree_id, index.get()));
  git_tree* raw_tree = nullptr;
  check_git(git_tree_lookup(&raw_tree, repo_.get(), &tree_id));
  const git_sync::Tree tree(raw_tree);

  git_signature* raw_signature = nullptr;
  check_git(git_signature_new(&raw_signature, author.name.c_str(), "zelt@example.invalid", author.time,
                              author.offset_minutes));
  const git_sync::Signature signature(raw_signature);
  // For a first commit the parent count below is 0, so this null is not read.
  const git_commit* parents[1] = {parent ? parent->get() : nullptr};
  git_oid id;
  check_git(git_commit_create(&id, repo_.get(), "HEAD", signature.get(), signature.get(), nullptr, "Zelt sync",
                              tree.get(), parent ? 1 : 0, parents));
  char text[GIT_OID_HEXSZ + 1] = {};
  git_oid_tostr(text, sizeof text, &id);
  return text;
}

}  // namespace zelt::testing
