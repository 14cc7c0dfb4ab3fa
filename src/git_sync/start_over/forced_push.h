#pragma once
// Replacing the remote branch's whole history by this repository's branch.
#include <git2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git_sync/git_config.h"
#include "git_sync/remote/git_network.h"

namespace zelt::git_sync {

// "The host refused to start over: {refusals}.", with the GitLab hint naming
// the configured branch when the host kind is exactly "gitlab".
std::string start_over_refusal(const std::vector<std::string>& refusals, const GitConfig& config);

// Pushes +refs/heads/<branch>:refs/heads/<branch> to "origin" with the sync's
// credentials and no redirects. Throws the git error of a failed push, or the
// refusal sentence when the host refused the reference.
void force_push_branch(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                       const GitNetwork& network);

}  // namespace zelt::git_sync
