/*
 * Runs the commands on a worker thread while the calling thread serves the GTK loop that hidden
 * web views depend on, and ends that loop once the work is done.
 */
#include "zeltctl/web_view.h"

#include <gtk/gtk.h>

#include <iostream>
#include <memory>
#include <thread>

#include "desktop/app_context.h"
#include "shell/desktop_shell.h"
#include "shell/event_sink.h"
#include "shell/main_queue.h"
#include "shell/shell_hidden_windows.h"

namespace zelt::ctl {

int run_with_web_view(std::optional<std::filesystem::path> data_dir, AppConfig config,
                      const std::function<int(Session&)>& work) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "zeltctl: --web-view needs a display (run it under xvfb-run)" << std::endl;
    return 1;
  }
  auto windows = std::make_shared<shell::ShellHiddenWindows>();
  Session session(std::move(data_dir), std::move(config), windows);
  desktop::AppContext context = desktop::build_app_context(desktop::embedded_assets());
  auto events = std::make_shared<shell::WindowEventSink>();
  shell::DesktopShell shell(session.core(), context, events, nullptr);

  int status = 0;
  std::thread worker([&] {
    status = work(session);
    // Queued for the main thread, because GTK calls belong on the thread running its loop.
    shell::on_main([] { gtk_main_quit(); });
  });
  gtk_main();
  // Joining first makes the worker's status safe to read and keeps the session alive until it
  // ends.
  worker.join();
  return status;
}

}  // namespace zelt::ctl
