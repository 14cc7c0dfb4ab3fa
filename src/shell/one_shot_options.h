#pragma once
// The options that do one thing and end instead of opening the window:
//   --help                    prints how the program is started
//   --version                 prints "Zelt <version>"
//   --update                  updates an installed release from the build's feed
//   --register-desktop-entry  writes the desktop entry (the installer runs it)
// Each runs without a display and before anything else starts.
#include <optional>

namespace zelt::shell {

// The exit status when the first argument is one of them, else none.
std::optional<int> run_one_shot_option(int argc, char** argv);

}  // namespace zelt::shell
