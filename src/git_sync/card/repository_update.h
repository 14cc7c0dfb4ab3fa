#pragma once
// Saving a connected space's edited repository configuration from the sync
// card, with an optional new token. A new repository or branch throws away
// the working tree and the markers that belonged to the old one; a stored
// sign-in follows the repository to a new address on the same server when
// that is safe. The space's records and the repository on the host are left
// alone.
#include <optional>
#include <string>

#include "git_sync/git_config.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct RepositoryUpdate {
  std::string org_id;
  GitConfig config;                  // as the page edited it
  std::optional<std::string> token;  // typed; counts only when not blank, and is kept trimmed
};

struct SavedRepositoryConfig {
  GitConfig config;
  bool has_token = false;
};

// Runs on a command's task. The host checks come first; then, on the
// blocking pool and under the sync lock (waited for, so that a running sync's
// working tree is never deleted under it; "A sync is already running" after
// the wait) and the sync folder's lock (tried once; another process's sync:
// the same answer), the read-change-save of git.json. Throws "No repository is
// connected", the address and team-host refusals, AppError Keyring (the
// configuration unsaved) and AppError Io.
SavedRepositoryConfig update_space_repository(Core& core, const RepositoryUpdate& request);

}  // namespace zelt::git_sync
