#pragma once
// The permission set the shell checks before a call reaches the dispatcher or a
// shell service: every application command and the granted service commands,
// for the window "main" and the embedded front end only.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelt::desktop {

struct ResolvedGrant {
  bool local_only = true;                 // the page was loaded from the embedded front end
  std::vector<std::string> windows;       // window label patterns
};

struct Capability {
  std::map<std::string, std::vector<ResolvedGrant>, std::less<>> allowed;
  std::set<std::string, std::less<>> denied;
  Json fs_scope;  // {"allow": [{"path": "$APPDATA"}, {"path": "$APPDATA/**"}], "deny": []}
};

// Who calls: the label of the calling web view, and whether the call comes
// from the embedded front end in that view's top frame.
struct Caller {
  std::string label;
  bool local = false;
};

// The service commands granted to the front end ("plugin:" + owner + "|" + command).
const std::vector<std::string>& granted_service_commands();
// The owners a service command may name ("fs", "window", "deep-link", ...).
bool is_known_service(std::string_view owner);

// The grant: the application commands of the command table and the service commands above.
Capability build_capability();

// The rejection text of a call, or none when it may go on. Unknown application
// commands give "Command {} not found", unknown services "plugin {} not found",
// a call the grant does not cover "Command {} not allowed by ACL".
std::optional<std::string> check_permission(const Capability& capability, std::string_view key, const Caller& caller);

// Splits "plugin:owner|command"; none for an application command's name.
struct ServiceKey {
  std::string owner;
  std::string command;
};
std::optional<ServiceKey> parse_service_key(std::string_view key);

}  // namespace zelt::desktop
