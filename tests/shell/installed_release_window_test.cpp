// The release as a person starts it: the package of this build installed with
// its installer into a home folder of the test's, with a model folder put in
// the person's data folder, then started the way the desktop's application
// list starts it, from the desktop entry's command. Its feed on 127.0.0.1
// offers the next version: the window finds it by itself, and the person
// installs it and restarts by clicking the notice's buttons, found where the
// window's accessibility tree says they are and clicked with the pointer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/files.h"
#include "shell/support/accessible_tree.h"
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

// The program file the process runs now (a restart replaces it in place).
fs::path running_program(pid_t pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
}

class InstalledReleaseWindowTest : public ::testing::Test {
 protected:
  DisplayConnection display;
  fs::path errors;
  pid_t pid = -1;

  std::string said() const { return read_file(errors).value_or(""); }
  // What the window shows, once its paint has caught up with its page (for the picture only).
  void picture(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(display.save_picture(display.largest_window_of(pid), fs::path(build_dir()) / name)) << name;
  }
  // Clicks the button as a person does; false when it does not show within `limit`.
  bool click(const std::string& button, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto where = wait_for_button(pid, button, limit);
    if (!where) return false;
    display.click_at(where->x, where->y);
    return true;
  }
};

TEST_F(InstalledReleaseWindowTest, StartsFromItsDesktopEntryFindsTheNextVersionAndInstallsItByClicks) {
  TempDir keys, out, home;
  MinisignKeyPair key{keys / "release"};
  TestHttpServer feed;
  const ReleaseFiles first =
      package_this_build(out / "0.3.4", {"0.3.4", feed.url("/latest.json"), feed.origin(), &key, &key});
  const ReleaseFiles next =
      package_this_build(out / "0.3.5", {"0.3.5", feed.url("/latest.json"), feed.origin(), &key, &key});
  ProgramRun installed = run_in_home(home.path(), {"sh", "-c", "tar -xzOf \"$0\" install.sh | sh -s -- \"$0\"",
                                                   first.package.string()});
  ASSERT_EQ(installed.status, 0) << installed.err;
  // The model folder the AI page tells a person to make.
  const fs::path models = home / ".local/share/zelt/models";
  create_dirs(models);
  for (const char* file : {"model.onnx", "tokenizer.json"})
    fs::copy_file(fs::path(ai_fixtures_dir()) / "tiny384" / file, models / file);
  feed.serve("/" + next.package.filename().string(), next.bytes, 200, "application/gzip");
  feed.serve("/latest.json", next.feed);

  const fs::path root = home / ".local/lib/zelt";
  const fs::path entry_file = home / ".local/share/applications/dev.zelt.desktop.desktop";
  const std::string entry = read_file(entry_file).value_or("");
  const std::string program = entry_program(entry);
  ASSERT_EQ(program, (root / "current/bin/zelt").string()) << entry;

  errors = out / "stderr.txt";
  pid = start_in_home(home.path(), {program}, errors);
  ASSERT_GT(pid, 0);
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
  ASSERT_FALSE(windows.empty()) << said();
  EXPECT_TRUE(fs::exists(identity)) << said();
  // The program found its entry as the installer wrote it.
  EXPECT_EQ(read_file(entry_file).value_or(""), entry);

  // The check a while after the start asks the feed the package was made with.
  ASSERT_TRUE(wait_for_text(pid, "Zelt 0.3.5 is available", std::chrono::seconds(60))) << said();
  EXPECT_GE(feed.hits("/latest.json"), 1);
  picture("installed-release-update-offered.png");
  ASSERT_TRUE(click("Update")) << said();
  ASSERT_TRUE(wait_for_text(pid, "Update installed", std::chrono::seconds(120))) << said();
  EXPECT_EQ(feed.hits("/" + next.package.filename().string()), 1);
  EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.3.5");
  EXPECT_TRUE(fs::is_regular_file(root / "versions/0.3.4/bin/zelt-app"));
  picture("installed-release-update-installed.png");

  // The restart runs the new version in the same process.
  ASSERT_TRUE(click("Restart now")) << said();
  end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end && running_program(pid) != root / "versions/0.3.5/bin/zelt-app")
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(running_program(pid), root / "versions/0.3.5/bin/zelt-app") << said();

  // The new version finds the model folder the update did not touch.
  ASSERT_TRUE(click("Settings", std::chrono::seconds(60))) << said();
  ASSERT_TRUE(click("AI")) << said();
  EXPECT_TRUE(wait_for_text(pid, "Model folder: " + models.string(), std::chrono::seconds(30))) << said();
  EXPECT_TRUE(fs::is_regular_file(models / "model.onnx"));
  picture("installed-release-after-update-ai.png");

  for (XWindowId w : display.windows_of(pid)) display.send_close(w);
  EXPECT_EQ(wait_exit(pid, std::chrono::seconds(20)), 0) << said();
}

}  // namespace
}  // namespace zelt::testing
