#pragma once
// The program as another process on the test display: its top-level windows,
// the close a user clicks, its end, and a picture of a window. Xlib's headers
// stay in the source: their macros (None, Bool, Status) would reach every test
// compiled after this header in the folder's unit.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <vector>

struct _XDisplay;

namespace zelt::testing {

using XWindowId = unsigned long;

// A connection to the display of DISPLAY, for the test's length.
class DisplayConnection {
 public:
  DisplayConnection();
  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;
  bool open() const { return display_ != nullptr; }

  // The top-level windows of a process (by _NET_WM_PID).
  std::vector<XWindowId> windows_of(pid_t pid) const;
  // The largest of them that is shown (GTK keeps small hidden ones too); 0 for none.
  XWindowId largest_window_of(pid_t pid) const;
  // What a window manager sends when the user clicks the close button.
  void send_close(XWindowId window) const;
  // Moves the pointer to (x, y) on the screen and clicks its first button
  // there, as the mouse does (XTest), into whatever window is under it.
  void click_at(int x, int y) const;
  // Writes what the window shows as a PNG file.
  bool save_picture(XWindowId window, const std::filesystem::path& file) const;

 private:
  _XDisplay* display_ = nullptr;
};

// The exit status (or 128 + signal), or -1 when it is still running after
// `limit` (it is then killed).
int wait_exit(pid_t pid, std::chrono::seconds limit);

}  // namespace zelt::testing
