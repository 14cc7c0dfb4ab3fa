#include "shell/run.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ai/ort/runtime.h"
#include "commands/updater_state.h"
#include "core/core.h"
#include "program/program_core.h"
#include "platform/updater/installation.h"
#include "desktop/app_context.h"
#include "desktop/env_file.h"
#include "seed/setup.h"
#include "shell/deep_link_entry.h"
#include "shell/desktop_shell.h"
#include "shell/one_shot_options.h"
#include "shell/services.h"
#include "shell/shell_hidden_windows.h"
#include "shell/start_marks.h"

namespace zelt::shell {

namespace {

constexpr const char* kNeedsADisplay =
    "Zelt needs a graphical desktop to open its window, and none was found (DISPLAY and WAYLAND_DISPLAY name none "
    "that answers).";

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

struct RunOptions {
  std::optional<std::filesystem::path> data_dir;
  std::vector<std::string> rest;  // the program name and the links to open
};

RunOptions parse_options(int argc, char** argv) {
  RunOptions options;
  options.rest.push_back(argc > 0 ? argv[0] : "zelt");
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) options.data_dir = std::filesystem::path(argv[++i]);
    else if (arg.rfind("--data-dir=", 0) == 0) options.data_dir = std::filesystem::path(arg.substr(11));
    else options.rest.push_back(arg);
  }
  return options;
}

struct Started {
  DesktopShell* shell;
  Core* core;
  bool done = false;
};

// The loop's first event: the window "main" opens, then the set-up step runs
// on the main thread; while it runs the loop handles nothing else. The page
// loads after it: its first request could not be answered sooner anyway, and
// a load begun before a long set-up (a fresh data folder) left the loop waiting
// up to half a second on the web process afterwards.
void start_once(Started& started) {
  if (started.done) return;
  started.done = true;
  mark_start("ready");
  WebKitWebView* view = started.shell->open_main_window();
  if (!view) fatal("Failed to setup app: the window main could not be opened");
  mark_start("window");
  g_signal_connect(gtk_widget_get_toplevel(GTK_WIDGET(view)), "map-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     mark_start("mapped");
                     return FALSE;
                   }),
                   nullptr);
  try {
    setup_app(*started.core);
  } catch (const std::exception& e) {
    fatal(std::string("Failed to setup app: error encountered during setup hook: ") + e.what());
  }
  mark_start("set-up");
  started.shell->load_main_page();
  mark_start("load");
}

}  // namespace

int run(int argc, char** argv) {
  mark_start("main");
  ai::ort::turn_off_runtime_telemetry();
  if (auto status = run_one_shot_option(argc, argv)) return *status;
  // 1. The optional ".env" file; variables already set keep their values.
  desktop::load_env_file_from_working_dir();
  // Without a display GTK would end the process with a trap at its first window.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s\n", kNeedsADisplay);
    return 1;
  }
  mark_start("gtk");
  RunOptions options = parse_options(argc, argv);
  std::vector<std::string> restart(argv, argv + argc);
  set_restart_command(restart);

  // 2.-3. The application context, built on a thread of its own.
  desktop::AppContext context =
      desktop::build_app_context_on_thread([] { return desktop::build_app_context(desktop::embedded_assets()); });

  mark_start("context");
  // 4. The application: the core with its event sink to the window, the shell
  // with its services and URL schemes, one instance per data directory.
  auto events = std::make_shared<WindowEventSink>();
  std::unique_ptr<Core> core =
      program::make_core(options.data_dir, events, {}, std::make_shared<ShellHiddenWindows>());
  // Managed state: the held update starts empty (the update commands fill and take it).
  (void)core->state<HeldUpdate>();
  mark_start("core");
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (options.data_dir ? G_APPLICATION_NON_UNIQUE : 0));
  GtkApplication* app = gtk_application_new(context.config.identifier.c_str(), flags);
  if (!app) fatal("error while running the application: the application could not be created");
  mark_start("application");
  auto* shell = new DesktopShell(*core, context, events, app);
  mark_start("shell");
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    fatal("error while running the application: " + text);
  }
  mark_start("registered");
  if (!options.data_dir && !g_application_get_is_remote(G_APPLICATION(app)))
    register_deep_link_entry(context.config.identifier, context.config.product_name,
                             platform::restart_program(core->config().updater));

  Started started{shell, core.get()};
  g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                     start_once(*static_cast<Started*>(data));
                   }),
                   &started);
  g_signal_connect(app, "open", G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer data) {
                     auto* s = static_cast<Started*>(data);
                     std::vector<std::string> urls;
                     for (gint i = 0; i < count; ++i) {
                       char* uri = g_file_get_uri(files[i]);
                       if (uri) urls.emplace_back(uri);
                       g_free(uri);
                     }
                     s->shell->receive_deep_links(urls);
                     start_once(*s);
                   }),
                   &started);

  // 5. The event loop, until the last window has closed.
  std::vector<char*> loop_args;
  for (auto& a : options.rest) loop_args.push_back(a.data());
  loop_args.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app), static_cast<int>(loop_args.size() - 1), loop_args.data());
  // Work still running (a final sync past its time) ends with the process;
  // waits that would outlast it (a calculation window's idle timer) end now.
  core->shutdown().raise();
  (void)core.release();
  return status;
}

}  // namespace zelt::shell
