#pragma once
// The whole configuration the desktop shell serves the front end with: the
// identity, the one window, the content-security policy, the asset scope, the
// settings of the deep-link and updater services, the embedded front end and
// the permission set. Built once at start from constant data.
#include <functional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/json.h"
#include "desktop/asset_table.h"
#include "desktop/permissions.h"

namespace zelt::desktop {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  int width = 1440;
  int height = 900;
  int min_width = 900;
  int min_height = 600;
  bool center = true;
  std::string title;
  // The page draws its own title bar; the system's is not shown.
  bool own_title_bar = true;
  // Files dropped on the window reach the page as drop events.
  bool native_drag_drop = false;
};

struct PackageInfo {
  std::string name = "Zelt";
  std::string version;
  std::string description = "Zelt: AI-native platform for semiconductor equipment engineering teams";
  std::string package_name = "zelt-desktop";
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::string dev_url = "http://localhost:1420/";
  std::string frontend_dist = "../dist";
  WindowConfig main_window;
  std::string csp;                       // the policy before the script hashes are added
  std::vector<std::string> asset_scope;  // patterns over "$APPDATA"
  Json plugins;                          // "deep-link" and "updater" settings
  const AssetTable* assets = nullptr;
  Capability capability;
};

// The policy of the configuration, eleven directives.
std::string content_security_policy(const AppConfig& config);
// The policy with the page's sources appended to its "script-src" directive.
std::string policy_with_script_sources(const std::string& policy, const std::vector<std::string>& sources);

// Throws std::runtime_error when the embedded front end has no "/index.html".
AppContext build_app_context(const AssetTable& assets);

// Runs `build` on a thread with an 8 MiB stack and waits for it. Aborts with
// "unable to create thread with 8MiB stack: ..." when that thread cannot start;
// when `build` throws, writes that the generated context failed during its
// creation to standard error and exits with status 101.
AppContext build_app_context_on_thread(const std::function<AppContext()>& build);

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

}  // namespace zelt::desktop
