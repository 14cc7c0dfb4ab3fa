/*
 * Starts jwm when no window manager has announced itself on the display, and stops it again when
 * the object goes. The decision to start and the wait afterwards rest on the same probe of the
 * root window, which opens its own connection each time. A failed start or a missing announcement
 * leaves its reason in failure_, and the destructor takes down only what this object started.
 */
#include "shell/support/window_manager.h"

#include <csignal>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "shell/support/shell_fixture.h"

// Last: Xlib's macros (None, Success, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zelt::testing {

namespace {

// A manager announces itself through this property of the root window.
bool manager_announced() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // True means look up without creating: None comes back when no client has named this atom yet,
  // so no manager has announced itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  bool found = false;
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success) {
      // An absent property also gives Success, with type None and count 0, so the return code
      // alone proves nothing.
      found = type == XA_WINDOW && count == 1;
      if (data) XFree(data);
    }
  }
  XCloseDisplay(display);
  return found;
}

// No menus, tray or start-up programs: only the window management.
constexpr const char* kConfig = R"(<?xml version="1.0"?>
<JWM>
  <FocusModel>click</FocusModel>
</JWM>
)";

}  // namespace

ScopedWindowManager::ScopedWindowManager() {
  if (manager_announced()) return;
  config_ = std::filesystem::temp_directory_path() / ("zelt-test-jwm-" + std::to_string(getpid()) + ".xml");
  std::ofstream(config_) << kConfig;
  std::string file = config_.string();
  gchar* argv[] = {const_cast<gchar*>("jwm"), const_cast<gchar*>("-f"), file.data(), nullptr};
  GError* error = nullptr;
  // Without DO_NOT_REAP_CHILD GLib would reap the child itself, and the destructor's waitpid would
  // have nothing to wait for.
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                        G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid_, &error)) {
    failure_ = std::string("could not start jwm: ") + (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    pid_ = 0;
    return;
  }
  if (!pump_until([] { return manager_announced(); }, std::chrono::seconds(10)))
    failure_ = "jwm started but never announced itself on the display";
}

ScopedWindowManager::~ScopedWindowManager() {
  // pid_ is 0 when another manager was there or the spawn failed; kill with 0 would signal this
  // whole process group.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
  }
  if (!config_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(config_, ignored);
  }
}

bool ScopedWindowManager::running() const { return manager_announced(); }

}  // namespace zelt::testing
