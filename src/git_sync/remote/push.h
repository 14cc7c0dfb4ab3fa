#pragma once
// Pushing the space's branch to "origin", and one retry of a sync after a
// failed push: another computer may have pushed first, so its commits are
// fetched and merged and the push is tried again.
#include <git2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "git_sync/git_config.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/repository/git_tree_limits.h"
#include "sync/space/database_runner.h"

namespace zelt::git_sync {

// Pushes refs/heads/<branch> to the same name (not forced, no redirects, the
// sync's credentials). Throws the git error, or "Push rejected: {}" with the
// server's refusals ("{ref}: {reason}", joined by "; ").
void push_branch(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                 const GitNetwork& network);

// What the retry needs of the sync run that called it.
struct PushRetryRun {
  std::filesystem::path sync_dir;  // the markers live here
  std::filesystem::path workdir;   // the repository's working tree
  std::string space_id;
  sync::DatabaseRunner* database = nullptr;
  GitTreeLimits tree_limits;  // what the merge may take into the working tree
};

// What the retry did before it pushed again.
struct PushRetry {
  // The remote held commits of another computer, which were merged (and wait
  // for an import); false when its tip was already in this history.
  bool merged_other_commits = false;
  std::vector<std::string> left_out;  // incoming files the merge left out (git cannot write them)
};

// Fetch; when the remote has the branch and its tip is not already in this
// computer's history: the started-over check, the base markers (base-commit
// and import-pending, unless import-pending or no-base is already there), the
// merge and the "seen" bookkeeping. The merged commits wait for an import,
// which import-pending makes sure of. Throws the first failure.
PushRetry catch_up_with_remote(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                               const GitNetwork& network, const PushRetryRun& run, const git_signature* signature);

// catch_up_with_remote, then push again. Throws the first failure.
PushRetry retry_rejected_push(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                              const GitNetwork& network, const PushRetryRun& run, const git_signature* signature);

}  // namespace zelt::git_sync
