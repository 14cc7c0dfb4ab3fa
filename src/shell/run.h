#pragma once

namespace zelt::shell {

// Start-up: prepares the environment, builds the application and runs its event
// loop until the last window closes. Options of our own, before any link:
//   --data-dir DIR   use DIR as the application-data directory (one instance per folder)
// and, as the first argument, the one-shot options of shell/one_shot_options.h.
int run(int argc, char** argv);

}  // namespace zelt::shell
