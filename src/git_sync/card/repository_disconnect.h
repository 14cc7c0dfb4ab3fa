#pragma once
// Disconnecting a space on this computer: its git.json, working tree and
// markers go, and the token it used unless another connected space still
// relies on the same sign-in. The space's records and the repository on the
// host stay as they are.
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Runs on a command's task; the work goes to the blocking pool under the sync
// lock, waited for so that a running sync's working tree is never deleted
// under it ("A sync is already running" after the wait), and the sync
// folder's lock, tried once (another process's sync: the same answer). Throws
// only the space checks' errors, that one and the I/O error of a folder that
// cannot be locked; keychain and file failures are ignored.
void disconnect_space_repository(Core& core, std::string_view org_id);

}  // namespace zelt::git_sync
