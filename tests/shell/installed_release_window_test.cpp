// The release as a person starts it: the package of this build installed with
// its installer into a home folder of the test's, then started the way the
// desktop's application list starts it, from the desktop entry's command.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/files.h"
#include "shell/support/program_windows.h"
#include "support/build_paths.h"
#include "support/http_server.h"
#include "support/release_build.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// The program the entry's Exec line names: `Exec=<program> %u` (a test home
// needs no quotes).
std::string entry_program(const std::string& entry) {
  const std::string key = "\nExec=";
  auto start = entry.find(key);
  if (start == std::string::npos) return "";
  start += key.size();
  return entry.substr(start, entry.find(' ', start) - start);
}

TEST(InstalledReleaseWindowTest, StartsFromItsDesktopEntryAndOpensItsWindow) {
  TempDir keys, out, home;
  MinisignKeyPair key{keys / "release"};
  TestHttpServer feed;  // answers nothing: the start-up check finds no release
  ReleaseFiles release =
      package_this_build(out.path(), {"0.3.4", feed.url("/latest.json"), feed.origin(), &key, &key});
  ProgramRun installed = run_in_home(home.path(), {"sh", "-c", "tar -xzOf \"$0\" install.sh | sh -s -- \"$0\"",
                                                   release.package.string()});
  ASSERT_EQ(installed.status, 0) << installed.err;

  const fs::path entry_file = home / ".local/share/applications/dev.zelt.desktop.desktop";
  const std::string entry = read_file(entry_file).value_or("");
  const std::string program = entry_program(entry);
  ASSERT_EQ(program, (home / ".local/lib/zelt/current/bin/zelt").string()) << entry;

  const fs::path errors = out / "stderr.txt";
  int pid = start_in_home(home.path(), {program}, errors);
  ASSERT_GT(pid, 0);
  DisplayConnection display;
  ASSERT_TRUE(display.open());
  // The page asks for the identity as soon as it runs, in the person's data folder.
  const fs::path identity = home / ".local/share/dev.zelt.desktop/identity.json";
  std::vector<XWindowId> windows;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    windows = display.windows_of(pid);
    if (!windows.empty() && fs::exists(identity)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(windows.empty()) << read_file(errors).value_or("");
  EXPECT_TRUE(fs::exists(identity)) << read_file(errors).value_or("");
  // The page's first paint, for the picture only.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(display.save_picture(display.largest_window_of(pid), fs::path(build_dir()) / "installed-release.png"));

  // The program found its entry as the installer wrote it.
  EXPECT_EQ(read_file(entry_file).value_or(""), entry);
  for (XWindowId w : windows) display.send_close(w);
  EXPECT_EQ(wait_exit(pid, std::chrono::seconds(20)), 0) << read_file(errors).value_or("");
}

}  // namespace
}  // namespace zelt::testing
