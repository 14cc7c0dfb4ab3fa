#pragma once

namespace zelt::shell {

// Start-up: prepares the environment, builds the application and runs its event
// loop until the last window closes.
int run(int argc, char** argv);

}  // namespace zelt::shell
