/*
 * Finds and drives another process's windows through an Xlib connection of its own. Windows are
 * matched by the process id property on the root's children, and the ids found can then be sent a
 * close request or have their picture taken. Calls that wait for no reply end in a flush, since
 * Xlib would otherwise keep them in its buffer. wait_exit needs no display, but its pid must be a
 * child of this process, as waitpid demands.
 */
#include "shell/support/program_windows.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace zelt::testing {

namespace {

// A window of the program may go between listing it and reading it (a popup
// closes, a restart replaces them all): Xlib's own handler would end the test
// for that, where the window is simply no longer there.
int ignore_gone_windows(Display*, XErrorEvent* error) {
  // Returning at all is what keeps the test alive, as Xlib ignores the value; the call that failed
  // reports it through its own result. Other errors are printed and do not end the test either.
  if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch) return 0;
  std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
  return 0;
}

}  // namespace

// A failed connection leaves display_ null, and the other methods use it unchecked, so ask open()
// first. The error handler belongs to the whole process, not to this connection.
DisplayConnection::DisplayConnection() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_gone_windows); }

DisplayConnection::~DisplayConnection() {
  if (display_) XCloseDisplay(display_);
}

std::vector<XWindowId> DisplayConnection::windows_of(pid_t pid) const {
  std::vector<XWindowId> out;
  Display* display = display_;
  // With True the atom is only looked up, not created: None means that no client has named the
  // property yet, so no window can carry it.
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return out;
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int count = 0;
  // Only the root's direct children are read, so this counts on windows that no window manager has
  // put inside a frame of its own.
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      // Xlib hands back 32-bit properties as an array of long, which is 8 bytes wide on 64-bit
      // Linux, so the value must be read as unsigned long.
      if (items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid))
        out.push_back(children[i]);
      XFree(data);
    }
  }
  if (children) XFree(children);
  return out;
}

XWindowId DisplayConnection::largest_window_of(pid_t pid) const {
  XWindowId best = 0;
  long best_area = 0;
  for (XWindowId window : windows_of(pid)) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) continue;
    long area = static_cast<long>(attributes.width) * attributes.height;
    // The comparison is strict, so among windows of equal area the first one listed stays.
    if (area > best_area) best = window, best_area = area;
  }
  return best;
}

void DisplayConnection::click_at(int x, int y) const {
  // Screen -1 means the one the pointer is on. The server handles the requests in order, so the
  // press lands where the motion ended.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

void DisplayConnection::send_close(XWindowId window) const {
  Display* display = display_;
  // A close is a WM_PROTOCOLS message with WM_DELETE_WINDOW in its first slot. It only asks: the
  // program decides what to do, so its end has to be awaited separately.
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

int wait_exit(pid_t pid, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    // WNOHANG lets the loop look every 50 ms without blocking. An end by signal is counted as
    // shells do: SIGTERM, 15, gives 143.
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The second waitpid blocks until the killed child is reaped, so no zombie remains.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool DisplayConnection::save_picture(XWindowId window, const std::filesystem::path& file) const {
  Display* display = display_;
  XWindowAttributes attributes, screen;
  const Window root = DefaultRootWindow(display);
  if (!XGetWindowAttributes(display, window, &attributes) || !XGetWindowAttributes(display, root, &screen))
    return false;
  // The screen's pixels where the window is: a window's own may not be
  // readable (another visual, a part off the screen).
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  // Clips the window to the screen, because XGetImage fails for an area outside it. A window 100
  // wide at x = -10 gives left 0 and width 90; one wholly off the screen gives zero or less and is
  // refused below.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int width = std::min(x + attributes.width, screen.width) - left;
  const int height = std::min(y + attributes.height, screen.height) - top;
  if (width <= 0 || height <= 0) return false;
  XImage* image = XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image->width, image->height);
  guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      // Rows may be padded, so they are stepped by the stride and not by width times 3.
      guchar* p = pixels + y * stride + x * 3;
      // The shifts fit a screen with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
      // the pixel 0x336699 becomes 51, 102, 153.
      p[0] = static_cast<guchar>((pixel & image->red_mask) >> 16);
      p[1] = static_cast<guchar>((pixel & image->green_mask) >> 8);
      p[2] = static_cast<guchar>(pixel & image->blue_mask);
    }
  XDestroyImage(image);
  bool saved = gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(picture);
  return saved;
}

}  // namespace zelt::testing
