#pragma once
// One pass of the automatic sync, a seam of the core: the loop runs whatever
// pass the core holds. The core's maker installs the team tick there
// (install_auto_sync_tick); a core made without it has no pass.
#include <functional>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct AutoSyncPass {
  // Empty: a pass does nothing.
  std::function<void(Core&)> run;
};

// The core's pass; set it while the core is made, before the loop starts.
AutoSyncPass& auto_sync_pass(Core& core);

// Runs the core's pass once, on the calling thread. Nothing happens while no
// one is signed in. Its errors are thrown to the caller.
void run_auto_sync_pass(Core& core);

}  // namespace zelt::git_sync
