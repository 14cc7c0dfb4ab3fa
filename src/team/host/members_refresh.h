#pragma once
// The membership step of a team space's sync: at most once every five minutes
// per space and account, ask the host for the project's people, keep the
// answer in the member cache, and stop the sync when the host no longer lists
// the signed-in account. Blocking, on the sync's thread; the database guard is
// taken only around the two cache steps, never during a request.
#include <optional>
#include <string>

#include "core/error.h"
#include "team/host/member_cache.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// What the step needs of the sync run.
struct HostMembersRequest {
  std::string space_id;
  bool team = false;      // the sync folder is a team space's
  std::string remote;     // the repository address
  std::string host_kind;  // the repository's effective host kind
  std::optional<std::string> token;    // the stored token for the remote
  std::optional<std::string> user_id;  // the signed-in user, when there is one
};

// None when nothing was asked: not a team space, no GitHub or GitLab project,
// no token, a fresh cache, or a host that did not answer usefully (logged as a
// warning; the sync goes on). Throws the cache's AppError, or AppError Other
// "The team's host no longer lists you in this project ({project} on {host}).
// Ask your administrator for access to it." after the cache has recorded it.
std::optional<HostMembersReport> refresh_host_members(Core& core, const HostMembersRequest& request);

}  // namespace zelt::team
