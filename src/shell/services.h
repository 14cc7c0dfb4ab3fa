#pragma once
// The shell services the page calls as "plugin:" + service + "|" + operation:
// windows, web-view zoom, dialogs, opening addresses, notifications, restart,
// deep links, events, the log, and (through core) files and paths.
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "desktop/permissions.h"
#include "desktop/service_call.h"

namespace zelt::shell {

class DesktopShell;

using Reply = std::function<void(Answer)>;

class ShellServices {
 public:
  explicit ShellServices(DesktopShell& shell) : shell_(shell) {}
  // On the main thread; `reply` is called once, on any thread.
  void call(desktop::ServiceCall call, const desktop::Caller& caller, const std::string& key, Reply reply);

 private:
  void call_window(const desktop::ServiceCall& call, const desktop::Caller& caller, const std::string& key, Reply& reply);
  void call_dialog(const desktop::ServiceCall& call, const std::string& key, Reply& reply);
  void call_notification(const desktop::ServiceCall& call, const std::string& key, Reply& reply);

  DesktopShell& shell_;
};

// The command line the process was started with, for a restart.
void set_restart_command(std::vector<std::string> argv);

}  // namespace zelt::shell
