// The program started where there is no desktop (a terminal over ssh, a
// service): the options that only print answer, and the window says in one
// sentence why it cannot open instead of ending in a trap.
#include <gtest/gtest.h>

#include "core/config.h"
#include "support/build_paths.h"
#include "support/release_build.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

ProgramRun without_display(std::vector<std::string> options) {
  std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", zelt_exe_path()};
  argv.insert(argv.end(), options.begin(), options.end());
  return run_with_input(argv, "");
}

TEST(NoDisplay, HelpAndVersionAnswerAndTheWindowSaysWhyItCannotOpen) {
  const ProgramRun help = without_display({"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: zelt [--data-dir DIR] [LINK]\n")) << help.out;
  EXPECT_NE(help.out.find("  --update "), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  const ProgramRun version = without_display({"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "Zelt " + AppConfig().version + "\n");

  const std::string sentence =
      "Zelt needs a graphical desktop to open its window, and none was found (DISPLAY and WAYLAND_DISPLAY name none "
      "that answers).\n";
  TempDir data;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--data-dir", data.path().string()},
        std::vector<std::string>{"--data-dir", data.path().string(), "zelt://join?space=pumps"}}) {
    const ProgramRun window = without_display(options);
    EXPECT_EQ(window.status, 1);
    EXPECT_EQ(window.err, sentence);
    EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "nothing is set up for a window that cannot open";
  }
}

}  // namespace
}  // namespace zelt::testing
