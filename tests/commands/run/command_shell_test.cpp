/*
 * Runs choose_command_shell against small files in a temporary folder. The table test writes a
 * passwd file and, where the case asks for one, a shells file, points a ShellSources with a fixed
 * uid at them, and compares the returned path. The second test gives it paths that do not exist at
 * all. The table relies on the machine having an executable /bin/sh, since that is the expected
 * fallback.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/run/command_shell.h"
#include "core/files.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// The user's login shell is taken only when the shells file lists it and it
// is an executable file; else the first fallback that is one.
TEST(CommandShellTest, TheLoginShellIsTakenOnlyWhenListedAndExecutable) {
  testing::TempDir dir;
  const fs::path own_shell = dir / "own-shell";
  // The two files differ for the chooser in their execute bits: 0755 can be taken as a shell, 0644
  // cannot even when it is listed.
  write_file_atomic(own_shell, "#!/bin/sh\n", {.new_file_mode = 0755});
  const fs::path plain_file = dir / "plain-file";
  write_file_atomic(plain_file, "not a program\n", {.new_file_mode = 0644});
  const std::string own = own_shell.string();
  struct Case {
    const char* name;
    std::string passwd;  // the user is uid 4242
    std::string shells;
    bool shells_file;
    std::string chosen;
  };
  const std::string fallback = "/bin/sh";
  const Case cases[] = {
      {"listed and executable", "u:x:4242:4242::/home/u:" + own + "\n", own + "\n", true, own},
      {"listed among comments and blanks", "root:x:0:0::/root:/bin/bash\nu:x:4242:4242::/home/u:" + own + "\n",
       "# valid login shells\n\n  " + own + "  # ours\n", true, own},
      {"not listed", "u:x:4242:4242::/home/u:" + own + "\n", "/bin/bash\n", true, fallback},
      {"listed only as a part of a longer line", "u:x:4242:4242::/home/u:" + own + "\n", own + "-old\n", true,
       fallback},
      {"no shells file", "u:x:4242:4242::/home/u:" + own + "\n", "", false, fallback},
      {"listed but missing", "u:x:4242:4242::/home/u:" + own + "-gone\n", own + "-gone\n", true, fallback},
      {"listed but not executable", "u:x:4242:4242::/home/u:" + plain_file.string() + "\n",
       plain_file.string() + "\n", true, fallback},
      {"listed but relative", "u:x:4242:4242::/home/u:own-shell\n", "own-shell\n", true, fallback},
      {"an empty shell", "u:x:4242:4242::/home/u:\n", "\n", true, fallback},
      {"no entry for the user", "other:x:4343:4343::/home/o:" + own + "\n", own + "\n", true, fallback},
  };
  for (const auto& c : cases) {
    write_file_atomic(dir / "passwd", c.passwd);
    std::error_code ec;
    // The folder is shared by the cases, so the list of the previous one has to go; otherwise "no
    // shells file" would read it.
    fs::remove(dir / "shells", ec);
    if (c.shells_file) write_file_atomic(dir / "shells", c.shells);
    run::ShellSources sources;
    sources.uid = 4242;
    sources.passwd_file = dir / "passwd";
    sources.shells_file = dir / "shells";
    // The first entry does not exist, so an answer of /bin/sh also shows that a missing fallback
    // is passed over.
    sources.fallbacks = {dir / "no-bash-here", "/bin/sh"};
    EXPECT_EQ(run::choose_command_shell(sources), c.chosen) << c.name;
  }
}

// With no account entry and no usable fallback the chooser still returns a path, the last of its
// list, instead of an empty one.
TEST(CommandShellTest, WithoutAnyFallbackThereTheLastIsStillNamed) {
  testing::TempDir dir;
  run::ShellSources sources;
  sources.uid = 4242;
  sources.passwd_file = dir / "no-passwd";
  sources.shells_file = dir / "no-shells";
  sources.fallbacks = {dir / "no-bash", dir / "no-sh"};
  EXPECT_EQ(run::choose_command_shell(sources), dir / "no-sh") << "the start then fails with its own error";
}

}  // namespace
}  // namespace zelt
