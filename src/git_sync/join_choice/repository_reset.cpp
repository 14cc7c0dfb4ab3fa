/*
 * Replaces a space's local repository with a fresh one filled from the remote branch, then sets
 * the marker files to match. The markers come last, so an exception from a git step leaves them
 * untouched, although the old folder may already be gone.
 */
#include "git_sync/join_choice/repository_reset.h"

#include <system_error>

#include "git_sync/remote/fetch.h"
#include "git_sync/repository/merge.h"
#include "git_sync/repository/repository.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_markers.h"

namespace zelt::git_sync {

void reset_repository_from_remote(const std::filesystem::path& sync_dir, const GitConfig& config,
                                  const std::optional<std::string>& token, const GitNetwork& network) {
  const auto repo_dir = sync_dir / kRepoFolder;
  std::error_code ec;
  std::filesystem::remove_all(repo_dir, ec);

  const Repository repo = open_or_init_repository(repo_dir, config.branch);
  ensure_origin_remote(repo.get(), config.remote);
  const Signature signature = make_commit_signature(config);
  // Without the branch on the remote nothing is merged, and the markers below are still reset.
  if (const auto tip = fetch_remote_branch(repo.get(), config, token, network))
    merge_fetched_branch(repo.get(), *tip, config, signature.get(), GitTreeLimits{});

  remove_marker(sync_dir, kBaseCommitMarker);
  remove_marker(sync_dir, kImportPendingMarker);
  remove_marker(sync_dir, kUnsentMarker);
  write_marker(sync_dir, kNoBaseMarker, "");
}

}  // namespace zelt::git_sync
