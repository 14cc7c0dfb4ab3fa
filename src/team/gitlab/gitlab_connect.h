#pragma once
// Connecting a space, the personal one or a team space, to a private project
// on a GitLab server through that server's sign-in: the project found or made
// (its branch "main" protected so that starting over may force-push), the
// sync configuration written, then the first sync.
#include <optional>
#include <string>

#include "git_sync/connect/first_sync.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct GitlabConnectRequest {
  std::string org_id;
  std::string host;                   // as typed; empty: the public server
  std::optional<std::string> group;   // empty or none: the token owner's own namespace
  std::optional<std::string> join;    // handed to the first sync unchanged
};

// AppError Other with the sentence of the step that refused; nothing on this
// computer changes before git.json is written, and a project made on GitLab
// stays there (a new attempt finds and reuses it). A protection GitLab does
// not grant is only logged. Call it from a command's task: the keychain and
// the first sync go to the blocking pool.
git_sync::FirstSyncResult connect_space_to_gitlab(Core& core, const GitlabConnectRequest& request);

}  // namespace zelt::team
