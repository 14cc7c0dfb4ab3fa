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
#include "support/build_paths.h"
#include "support/test_core.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace zelt::testing {
namespace {

struct Program {
  pid_t pid = -1;
  std::filesystem::path stderr_file;
};

Program start(const std::vector<std::string>& args, const std::filesystem::path& stderr_file) {
  std::vector<char*> argv;
  std::string exe = zelt::testing::zelt_exe_path();
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Program p;
  p.stderr_file = stderr_file;
  if (posix_spawn(&p.pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return p;
}

// The exit status (or 128 + signal), or -1 when it is still running after `limit`.
int wait_exit(pid_t pid, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The top-level X windows of a process (by _NET_WM_PID).
std::vector<Window> windows_of(Display* display, pid_t pid) {
  std::vector<Window> out;
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return out;
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      if (items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid))
        out.push_back(children[i]);
      XFree(data);
    }
  }
  if (children) XFree(children);
  return out;
}

// What a window manager sends when the user clicks the close button.
void send_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(ProgramTest, OpensTheWindowAndEndsWhenItIsClosed) {
  TempDir root;
  auto data = root / "data";
  Program p = start({"--data-dir", data.string()}, root / "stderr.txt");
  ASSERT_GT(p.pid, 0);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // The page asks for the identity as soon as it runs; its file shows the bridge works.
  std::vector<Window> windows;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    windows = windows_of(display, p.pid);
    if (!windows.empty() && std::filesystem::exists(data / "identity.json")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(windows.empty());
  ASSERT_TRUE(std::filesystem::exists(data / "identity.json"));
  EXPECT_TRUE(std::filesystem::exists(data / "zelt.db"));
  for (Window w : windows) send_close(display, w);
  EXPECT_EQ(wait_exit(p.pid, std::chrono::seconds(20)), 0) << read_file(p.stderr_file).value_or("");
  XCloseDisplay(display);
}

TEST(ProgramTest, ASetUpFailureStopsStartUpWithItsMessage) {
  TempDir root;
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
