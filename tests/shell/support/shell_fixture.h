#pragma once
// A real window in this process: a core on a temporary data directory, the
// shell with the embedded front end, and helpers that run the GTK main loop
// while waiting for the page.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/core.h"
#include "desktop/app_context.h"
#include "shell/desktop_shell.h"
#include "support/test_core.h"

namespace zelt::testing {

struct JsResult {
  bool ok = false;
  Json value;         // the script's value as JSON (ok)
  std::string error;  // the exception's text (not ok)
};

// Runs the main loop until `done` holds or the time is up; false on time-out.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
void pump_for(std::chrono::milliseconds time);

// The body of an async function run in the page's main world (or the named
// script world); its value comes back as JSON, or an error once `limit` passes.
JsResult run_js(WebKitWebView* view, const std::string& body, const char* world = nullptr,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
// Runs the main loop until the script body's value is true, or the time is up.
bool wait_for_script(WebKitWebView* view, const std::string& condition,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));
// Waits for the page to have finished loading.
bool wait_loaded(WebKitWebView* view);
// Writes the visible part of the view as a PNG file.
bool save_snapshot(WebKitWebView* view, const std::string& path);
// The whole toplevel window, frame included, with the view's snapshot in its
// place (the caller unrefs it); null when either cannot be drawn.
GdkPixbuf* capture_window(GtkWidget* toplevel, WebKitWebView* view);

class ShellFixture {
 public:
  ShellFixture();
  // With this configuration in place of the built-in one, and this keychain
  // in place of the Secret Service when one is given.
  explicit ShellFixture(AppConfig config, std::shared_ptr<platform::SecretStore> secrets = nullptr);
  ~ShellFixture();
  Core& core() { return *core_; }
  shell::DesktopShell& shell() { return *shell_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // Runs the set-up step now (once), so that a test can write rows before
  // the window opens.
  void prepare();
  // Opens "main", runs the set-up step unless it ran, and waits for the page.
  WebKitWebView* open_main();

 private:
  TempDir root_;
  std::filesystem::path data_dir_;
  std::shared_ptr<shell::WindowEventSink> events_;
  std::unique_ptr<Core> core_;
  desktop::AppContext context_;
  std::unique_ptr<shell::DesktopShell> shell_;
  bool prepared_ = false;
};

}  // namespace zelt::testing
