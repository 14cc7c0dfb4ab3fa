#pragma once
// A person's right in a team's project as the host tells it, folded into the
// space's three roles: GitHub's role names and GitLab's access levels.
#include <optional>
#include <string_view>

#include "core/json.h"
#include "sync/space/space_roles.h"

namespace zelt::git_sync {

using HostRole = sync::SpaceRole;

// "owner", "member", "reader"; none stays none.
std::optional<std::string_view> host_role_name(std::optional<HostRole> role);

// GitHub's role_name, compared exactly: "admin" and "maintain" Owner, "write"
// Member, "triage" and "read" Reader; custom roles and anything else none.
std::optional<HostRole> github_role_from_name(std::string_view role_name);

// GitLab's access_level (null pointer: the member is missing). Only a JSON
// non-negative integer counts: 40 and above Owner, 30 to 39 Member, 5 to 29
// Reader, below 5 none; a text or a fractional number is none.
std::optional<HostRole> gitlab_role_from_access_level(const Json* access_level);

}  // namespace zelt::git_sync
