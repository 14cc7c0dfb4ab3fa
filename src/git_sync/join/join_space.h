#pragma once
// Joining a team space whose repository address the person was given: the
// address and the host checked, a sign-in found, the repository cloned aside
// and read, then kept as the space's sync folder with the space and the
// membership written, and the space's first sync run.
#include <optional>
#include <string>

#include "core/json.h"
#include "git_sync/connect/first_sync.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct JoinSpaceRequest {
  std::string remote;                // as pasted
  std::optional<std::string> token;  // typed; counts only when not blank
  std::string display_name;          // how the person is named in the space
};

struct JoinedSpace {
  std::string space_id;
  std::string name;
  FirstSyncResult outcome;  // all empty when the space already was on this repository
};

// The temporary clone folder under <data>/sync/spaces is gone on every way
// out. A pending GitHub sign-in is used up and a typed token kept even when a
// later step refuses. Runs on a command's task; keychain, clone, file and
// database work go to the blocking pool.
JoinedSpace join_team_space(Core& core, const JoinSpaceRequest& request);

// {"space_id", "name", "outcome"}
Json joined_space_json(const JoinedSpace& joined);

}  // namespace zelt::git_sync
