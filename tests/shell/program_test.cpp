// The program itself: started as a user starts it, closed as a user closes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "shell/support/program_windows.h"
#include "support/build_paths.h"
#include "support/test_core.h"

// POSIX has programs declare this themselves. Handing it to posix_spawn gives the program the
// test's own environment, including the display it should open on.
extern char** environ;

namespace zelt::testing {
namespace {

// A pid of -1 means that nothing was started; the tests assert a positive pid before they wait on
// it or look for its windows.
struct Program {
  pid_t pid = -1;
  std::filesystem::path stderr_file;
};

Program start(const std::vector<std::string>& args, const std::filesystem::path& stderr_file) {
  std::vector<char*> argv;
  std::string exe = zelt::testing::zelt_exe_path();
  argv.push_back(exe.data());
  // posix_spawn wants pointers to non-const characters and `args` is const, hence the copy. argv
  // only points into `exe` and `copy`, so both must stay alive and unchanged until the spawn.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 goes to a file, so the messages can still be read once the process has ended.
  posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Program p;
  p.stderr_file = stderr_file;
  // posix_spawn returns an error number instead of setting errno, and leaves the pid unspecified
  // on failure, so -1 is put back.
  if (posix_spawn(&p.pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return p;
}

TEST(ProgramTest, OpensTheWindowAndEndsWhenItIsClosed) {
  TempDir root;
  auto data = root / "data";
  Program p = start({"--data-dir", data.string()}, root / "stderr.txt");
  ASSERT_GT(p.pid, 0);
  DisplayConnection display;
  ASSERT_TRUE(display.open());
  // The page asks for the identity as soon as it runs; its file shows the bridge works.
  std::vector<XWindowId> windows;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    windows = display.windows_of(p.pid);
    // Leaves early only when both signs are there. After 30 seconds the loop ends anyway, and the
    // assertions below tell which one was missing.
    if (!windows.empty() && std::filesystem::exists(data / "identity.json")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(windows.empty());
  ASSERT_TRUE(std::filesystem::exists(data / "identity.json"));
  EXPECT_TRUE(std::filesystem::exists(data / "zelt.db"));
  for (XWindowId w : windows) display.send_close(w);
  EXPECT_EQ(wait_exit(p.pid, std::chrono::seconds(20)), 0) << read_file(p.stderr_file).value_or("");
}

TEST(ProgramTest, ASetUpFailureStopsStartUpWithItsMessage) {
  TempDir root;
  // Directories cannot be created under /proc, not even by root, so this data folder fails
  // wherever the test runs.
  Program p = start({"--data-dir", "/proc/zelt-cannot-exist/data"}, root / "stderr.txt");
  ASSERT_GT(p.pid, 0);
  int status = wait_exit(p.pid, std::chrono::seconds(30));
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  std::string err = read_file(p.stderr_file).value_or("");
  EXPECT_NE(err.find("Failed to setup app: error encountered during setup hook: "), std::string::npos) << err;
}

}  // namespace
}  // namespace zelt::testing
