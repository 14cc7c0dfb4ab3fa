#pragma once
// Fetching the space's one branch from "origin" into its remote-tracking
// reference, which is deleted first so that a stale tip never survives.
#include <git2.h>

#include <optional>
#include <string>

#include "git_sync/git_config.h"
#include "git_sync/remote/git_network.h"

namespace zelt::git_sync {

// The fetched tip of refs/remotes/origin/<branch>; none when the remote has no
// such branch. No tags, no redirects, the sync's credentials. Throws the
// AppError of `describe_git_error` (or the credentials' own sentences).
std::optional<git_oid> fetch_remote_branch(git_repository* repo, const GitConfig& config,
                                           const std::optional<std::string>& token, const GitNetwork& network);

// "refs/heads/<branch>" and "refs/remotes/origin/<branch>".
std::string local_branch_ref(const GitConfig& config);
std::string tracking_branch_ref(const GitConfig& config);

// Throws AppError Other "data contained a nul byte that could not be
// represented as a string" when the text holds a NUL.
void refuse_nul(std::string_view text);

}  // namespace zelt::git_sync
