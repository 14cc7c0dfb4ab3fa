#pragma once
// Connecting a space to an existing repository whose https address the user
// typed: the configuration completed and checked, a typed token kept in the
// keychain (never in git.json), git.json written, then the first sync.
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/connect/first_sync.h"
#include "git_sync/git_config.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct ConnectRequest {
  std::string org_id;
  GitConfig config;                  // as the form filled it
  std::optional<std::string> token;  // typed; counts only when not blank, and is used trimmed
  std::optional<std::string> join;   // the join mode handed to the first sync
};

// Refusals before git.json is written leave the space as it was (a typed
// token is kept once the repository was found not to be public). Runs on a
// command's task; the keychain reads and the first sync go to the blocking
// pool.
FirstSyncResult connect_space(Core& core, const ConnectRequest& request);

}  // namespace zelt::git_sync
