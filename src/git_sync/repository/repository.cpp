/*
 * Prepares a repository and commits to it. Opening tries exactly the given folder, falls back to
 * making a repository there, then settles core.symlinks and opens again if that wrote to the
 * configuration. The other functions work on the handle or folder they are given. A commit goes
 * from the working tree's status through the index to a tree, then to a commit that moves HEAD;
 * the index is saved before the trees are compared, so it may be written although no commit
 * follows.
 */
#include "git_sync/repository/repository.h"

#include <system_error>

#include "core/error.h"
#include "core/files.h"
#include "git_sync/git_errors.h"
#include "git_sync/remote/fetch.h"

namespace zelt::git_sync {

namespace {

// True only when the setting is found and reads as false; a missing or unreadable one counts as
// links being on.
bool links_off_at(git_config* config) {
  int links = 1;
  return git_config_get_bool(&links, config, "core.symlinks") == 0 && !links;
}

// True when core.symlinks had to be set: unless the repository's own file
// says false and nothing above it says otherwise, which spares every run
// after the first a write of the file and a second opening.
bool turn_links_off(git_repository* repo) {
  git_config* raw = nullptr;
  check_git(git_repository_config(&raw, repo));
  const Config config(raw);
  git_config* raw_local = nullptr;
  if (git_config_open_level(&raw_local, config.get(), GIT_CONFIG_LEVEL_LOCAL) == 0) {
    const Config local(raw_local);
    // Both are asked because they can differ: the local file may say false while a level of higher
    // priority says true, and the combined value may be false only because of a per-user file.
    if (links_off_at(local.get()) && links_off_at(config.get())) return false;
  }
  check_git(git_config_set_bool(config.get(), "core.symlinks", 0));
  return true;
}

// NO_SEARCH keeps libgit2 from climbing to a parent folder, where it could pick up an unrelated
// repository that contains this one. A failure gives a null handle instead of an exception.
Repository open_exactly(const std::filesystem::path& dir) {
  git_repository* repo = nullptr;
  if (git_repository_open_ext(&repo, dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) < 0) return nullptr;
  return Repository(repo);
}

Repository init_at(const std::filesystem::path& dir, std::string_view branch) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw AppError::io(ec.message());
  git_repository* raw = nullptr;
  check_git(git_repository_init(&raw, dir.c_str(), 0));
  Repository repo(raw);
  // The branch need not exist: HEAD then names an unborn branch, and the first commit creates it.
  check_git(git_repository_set_head(repo.get(), ("refs/heads/" + std::string(branch)).c_str()));
  return repo;
}

}  // namespace

Repository open_or_init_repository(const std::filesystem::path& dir, std::string_view branch) {
  ensure_git_library();
  // The branch name ends up in a C string, which would be cut at a NUL.
  refuse_nul(branch);
  Repository repo = open_exactly(dir);
  if (!repo) repo = init_at(dir, branch);
  if (!turn_links_off(repo.get())) return repo;
  // Opened again, so that no setting read before the change stays cached.
  repo = open_exactly(dir);
  if (!repo) throw last_git_error(-1);
  return repo;
}

void ensure_origin_remote(git_repository* repo, std::string_view url) {
  refuse_nul(url);
  const std::string text(url);
  git_remote* raw = nullptr;
  if (git_remote_lookup(&raw, repo, "origin") == 0) {
    const Remote remote(raw);
    const char* current = git_remote_url(remote.get());
    // An unchanged URL returns here, so repeated runs do not rewrite the configuration file.
    if (current && text == current) return;
    check_git(git_remote_set_url(repo, "origin", text.c_str()));
    return;
  }
  check_git(git_remote_create(&raw, repo, "origin", text.c_str()));
  git_remote_free(raw);
}

void write_gitattributes(const std::filesystem::path& workdir) {
  const auto path = workdir / ".gitattributes";
  std::error_code ec;
  // Goes on only when the name is surely free. A file with other content, a dangling link or a
  // failed status leaves things as they are.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) return;
  write_file_atomic(path, kGitattributes);
}

Signature make_commit_signature(const GitConfig& config) {
  ensure_git_library();
  refuse_nul(config.author_name);
  refuse_nul(config.author_email);
  git_signature* raw = nullptr;
  check_git(git_signature_now(&raw, config.author_name.c_str(), config.author_email.c_str()));
  return Signature(raw);
}

std::optional<git_oid> commit_worktree(git_repository* repo, const git_signature* signature,
                                       std::string_view message) {
  return commit_worktree(repo, signature, message, WorktreeChanges(repo));
}

std::optional<git_oid> commit_worktree(git_repository* repo, const git_signature* signature, std::string_view message,
                                       const WorktreeChanges& changes) {
  refuse_nul(message);
  const auto head = head_commit_id(repo);
  // Without a HEAD the function goes on even when nothing changed, which is how the first commit
  // can have an empty tree.
  if (head && changes.empty()) return std::nullopt;
  git_index* raw_index = nullptr;
  check_git(git_repository_index(&raw_index, repo));
  const Index index(raw_index);
  changes.stage(index.get());
  git_oid tree_id;
  check_git(git_index_write_tree(&tree_id, index.get()));
  // Written after the tree, so the index keeps the trees it just made: the next
  // commit builds only the folders that changed.
  check_git(git_index_write(index.get()));

  std::optional<Commit> parent;
  if (head) {
    parent = lookup_commit(repo, *head);
    // Changes can still add up to HEAD's tree, for example when a file was touched but its bytes
    // are the same. The staged index is already saved by then.
    if (git_oid_equal(git_commit_tree_id(parent->get()), &tree_id)) return std::nullopt;
  }
  git_tree* raw_tree = nullptr;
  check_git(git_tree_lookup(&raw_tree, repo, &tree_id));
  const Tree tree(raw_tree);
  const std::string text(message);
  const git_commit* parents[1] = {parent ? parent->get() : nullptr};
  git_oid id;
  // Naming "HEAD" makes libgit2 move the current branch to the new commit, and it fails if the
  // first parent is no longer that branch's tip. On an unborn HEAD the parent count is 0 and the
  // null in `parents` is not read.
  check_git(git_commit_create(&id, repo, "HEAD", signature, signature, nullptr, text.c_str(), tree.get(),
                              parent ? 1 : 0, parents));
  return id;
}

std::filesystem::path repository_workdir(git_repository* repo) {
  const char* workdir = git_repository_workdir(repo);
  if (!workdir) throw AppError::other("Repository has no working tree");
  return workdir;
}

}  // namespace zelt::git_sync
