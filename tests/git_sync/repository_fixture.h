/*
 * Gives git sync tests real repositories to work on, with the remote reached by a path on disk.
 * LocalRepository edits its working tree directly and hands commits, fetches and merges to the
 * git_sync functions, passing its own config and limits each time, so a test can change those
 * fields between calls. RepositoryPair seeds origin from the other clone while it is built, yet
 * local has none of those commits until the test fetches or pulls.
 */
#pragma once
// A space's repository on this computer with a bare "origin" beside it, and
// the git command for the other computer's clones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>
#include <optional>
#include <string>

#include "core/files.h"
#include "git_sync/git_config.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/repository/merge.h"
#include "git_sync/repository/repository.h"
#include "support/git_command.h"
#include "support/test_core.h"

namespace zelt::testing {

inline git_sync::GitConfig test_git_config(std::string remote) {
  git_sync::GitConfig config;
  config.remote = std::move(remote);
  // Stays "https" even when remote is a path on disk, as it is in RepositoryPair.
  config.transport = "https";
  config.branch = "main";
  config.author_name = "Zelt on Lab";
  config.author_email = "lab@sync.zelt.invalid";
  config.connected_at = "2026-03-01T09:00:00.000Z";
  config.host_kind = "other";
  return config;
}

// This computer's side: <tmp>/sync/repo with "origin" set to `remote`.
struct LocalRepository {
  LocalRepository(const std::filesystem::path& sync_dir, const std::string& remote)
      : sync_dir(sync_dir), workdir(sync_dir / "repo"), config(test_git_config(remote)),
        repo(git_sync::open_or_init_repository(workdir, "main")) {
    git_sync::ensure_origin_remote(repo.get(), remote);
  }

  void write(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories((workdir / path).parent_path());
    // Binary mode keeps line ends as given, so the bytes are the same on Windows.
    std::ofstream(workdir / path, std::ios::binary) << bytes;
  }
  // A path that does not exist is no error here; std::filesystem::remove just returns false.
  void remove(const std::string& path) const { std::filesystem::remove(workdir / path); }
  bool has(const std::string& path) const {
    // Looks at the entry itself and not at what it points to, so a link with a missing target
    // still counts as present.
    return std::filesystem::exists(std::filesystem::symlink_status(workdir / path));
  }
  std::string read(const std::string& path) const { return read_file_or_throw(workdir / path); }

  // Gives none when nothing changed since HEAD, so check the result before dereferencing it.
  std::optional<git_oid> commit(const std::string& message = "Zelt sync from Lab: changes") const {
    const auto signature = git_sync::make_commit_signature(config);
    return git_sync::commit_worktree(repo.get(), signature.get(), message);
  }
  std::optional<git_oid> fetch(const std::optional<std::string>& token = std::nullopt,
                               const git_sync::GitNetwork& network = {}) const {
    return git_sync::fetch_remote_branch(repo.get(), config, token, network);
  }
  git_sync::MergeOutcome merge(const git_oid& tip) const {
    const auto signature = git_sync::make_commit_signature(config);
    return git_sync::merge_fetched_branch(repo.get(), tip, config, signature.get(), limits);
  }
  // Fetch and merge, as a sync run does.
  git_sync::MergeOutcome pull(const std::optional<std::string>& token = std::nullopt,
                              const git_sync::GitNetwork& network = {}) const {
    const auto tip = fetch(token, network);
    // Without a branch on the remote there is no tip to merge, so the outcome is made here and
    // HEAD stays as it was.
    if (!tip) return {"none", 0};
    return merge(*tip);
  }
  std::string head() const {
    const auto id = git_sync::head_commit_id(repo.get());
    // An unborn branch gives an empty string.
    return id ? git_sync::oid_text(*id) : std::string();
  }
  // The bytes of a file in HEAD's tree; none when absent.
  std::optional<std::string> head_file(const std::string& path) const {
    // Goes from HEAD's commit through its tree to the blob, so edits not yet committed do not
    // show.
    const auto id = git_sync::head_commit_id(repo.get());
    if (!id) return std::nullopt;
    const auto commit = git_sync::lookup_commit(repo.get(), *id);
    const auto tree = git_sync::commit_tree(commit.get());
    const auto entry = git_sync::find_tree_entry(tree.get(), path.c_str());
    if (!entry) return std::nullopt;
    git_blob* raw = nullptr;
    git_sync::check_git(git_blob_lookup(&raw, repo.get(), git_tree_entry_id(entry.get())));
    const git_sync::Blob blob(raw);
    // The size is passed along because the content may hold zero bytes.
    return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())), git_blob_rawsize(blob.get()));
  }

  std::filesystem::path sync_dir;
  std::filesystem::path workdir;
  git_sync::GitConfig config;
  // Opened from the member workdir, so it has to stay declared below it: members are set up in
  // declaration order.
  git_sync::Repository repo;
  git_sync::GitTreeLimits limits;  // what a merge may take in; tests lower it
};

// A bare origin seeded by the other computer with `seed`, and this computer's
// repository pointed at it by path.
struct RepositoryPair {
  explicit RepositoryPair(std::initializer_list<std::pair<std::string, std::optional<std::string>>> seed = {})
      : origin(make_bare_repository(tmp.path(), "origin.git")), other(origin.string(), tmp / "other"),
        local(tmp / "sync", origin.string()) {
    // Without a seed origin gets no commit, and so has no main branch to fetch.
    if (seed.size() > 0) {
      other.commit(std::vector(seed), "Zelt sync from Other laptop: first");
      other.push();
    }
  }

  // Declared first because the others are built inside it; it is also destroyed last, after local
  // has let go of its repository.
  TempDir tmp;
  std::filesystem::path origin;
  GitClone other;
  LocalRepository local;
};

}  // namespace zelt::testing
