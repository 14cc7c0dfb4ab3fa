#pragma once
// Tying a space to the GitHub sign-in: connecting it to a private repository
// of the signed-in account (made when it does not exist yet) with its first
// sync, and switching a space already on GitHub from its hand-typed token to
// the sign-in the device flow has just produced. Both run on a command's task;
// keychain, file and database work go to the blocking pool.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "git_sync/connect/first_sync.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct GithubConnectRequest {
  std::string org_id;
  std::optional<std::string> repo_name;  // used exactly as given; none: the space's default name
  std::optional<std::string> join;       // the join mode handed to the first sync
};

// Uses up the pending GitHub sign-in (storing it even when a later step
// fails), or else the stored one; AppError Other "Sign in with GitHub first"
// with neither, before any request about the repository.
FirstSyncResult connect_github_space(Core& core, const GithubConnectRequest& request);

// The saved configuration as {"config": ..., "has_token": true}. AppError
// Other: "No repository is connected", "This space's repository is not on {}
// ...", "Sign in with GitHub first" (a stored sign-in does not count here); the
// pending sign-in goes only once the space is switched.
Json relink_github_space(Core& core, std::string_view org_id);

}  // namespace zelt::git_sync
