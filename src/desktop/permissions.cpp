/*
 * Decides whether a call from a web view may go on, by comparing its key with a fixed grant. The
 * grant is gathered from two sources, the command table and the service commands written out
 * below, into one map: application commands under their bare name, service commands as
 * "plugin:owner|command". The check first settles whether the key names something known and only
 * then whether the grant covers it for this caller. The static tables are built on first use and
 * not changed afterwards.
 */
#include "desktop/permissions.h"

#include <fmt/format.h>

#include "command_table/command_table.h"

namespace zelt::desktop {

namespace {

struct OwnerCommands {
  const char* owner;
  std::vector<const char*> commands;
};

// Commands are spelled as the part after "|". One that is not listed is refused by the ACL message
// even when its owner is known.
const std::vector<OwnerCommands>& granted_table() {
  static const std::vector<OwnerCommands> table = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "shell_version"}},
      {"deep-link", {"get_current"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs",
       {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "stat", "write", "write_file", "write_text_file"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"log", {"log"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"notification",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
        "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
        "register_listener", "remove_active", "request_permission", "show"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"process", {"restart"}},
      {"resources", {"close"}},
      {"shell", {"open"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "feed", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "set_webview_zoom", "webview_position",
                   "webview_size"}},
      {"window",
       {"available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
        "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
        "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "minimize", "monitor_from_point", "outer_position", "outer_size",
        "primary_monitor", "scale_factor", "set_title", "start_dragging", "theme", "title", "toggle_maximize"}},
  };
  return table;
}

// Owners of the permission manifests: the shell core's parts without "core:", and the services.
const std::set<std::string, std::less<>>& known_services() {
  // check_permission asks this set before it looks at the grant, so an owner added to
  // granted_table must be added here too; otherwise its calls end in "plugin {} not found".
  static const std::set<std::string, std::less<>> owners = {
      "app",  "event",  "image",  "menu", "path",         "resources", "tray",  "webview", "window",
      "deep-link", "dialog", "fs", "log", "notification", "process",   "shell", "updater"};
  return owners;
}

// Compares whole labels without wildcards: the pattern "main" does not cover a window "main-2".
bool window_matches(const std::string& pattern, std::string_view label) { return pattern == label; }

}  // namespace

const std::vector<std::string>& granted_service_commands() {
  static const std::vector<std::string> keys = [] {
    // The owner "app" with the command "name" becomes "plugin:app|name". check_permission looks up
    // the unsplit key, so this spelling must equal the caller's exactly.
    std::vector<std::string> out;
    for (const auto& owner : granted_table())
      for (const char* cmd : owner.commands) out.push_back(fmt::format("plugin:{}|{}", owner.owner, cmd));
    return out;
  }();
  return keys;
}

bool is_known_service(std::string_view owner) { return known_services().count(owner) > 0; }

std::optional<ServiceKey> parse_service_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (key.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = key.substr(prefix.size());
  // The first bar splits, so "plugin:fs|a|b" gives the owner "fs" and the command "a|b".
  auto bar = rest.find('|');
  // Without a bar the command stays empty; "plugin:fs" still counts as a service key, passes the
  // owner test and is then refused because no grant has that key.
  if (bar == std::string_view::npos) return ServiceKey{std::string(rest), {}};
  return ServiceKey{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

Capability build_capability() {
  Capability cap;
  // One grant, copied under each key: local callers whose window label is "main".
  ResolvedGrant grant{true, {"main"}};
  for (const auto& entry : command_table()) cap.allowed[std::string(entry.name)].push_back(grant);
  for (const auto& key : granted_service_commands()) cap.allowed[key].push_back(grant);
  // Carried along as data for path checks; check_permission does not read it.
  cap.fs_scope = Json{{"allow", Json::array({Json{{"path", "$APPDATA"}}, Json{{"path", "$APPDATA/**"}}})},
                      {"deny", Json::array()}};
  return cap;
}

std::optional<std::string> check_permission(const Capability& capability, std::string_view key, const Caller& caller) {
  if (auto service = parse_service_key(key)) {
    if (!is_known_service(service->owner)) return fmt::format("plugin {} not found", service->owner);
  } else if (!find_command(key)) {
    return fmt::format("Command {} not found", key);
  }
  // One text serves a denied key, an ungranted key and a wrong caller, so the answer does not tell
  // which of them applied.
  auto refused = fmt::format("Command {} not allowed by ACL", key);
  // Denial is tested before the grants and therefore wins over them.
  if (capability.denied.count(key)) return refused;
  auto it = capability.allowed.find(key);
  if (it == capability.allowed.end()) return refused;
  // One fitting grant is enough. A grant with an empty window list fits no caller.
  for (const auto& grant : it->second) {
    if (grant.local_only && !caller.local) continue;
    for (const auto& pattern : grant.windows)
      if (window_matches(pattern, caller.label)) return std::nullopt;
  }
  return refused;
}

}  // namespace zelt::desktop
