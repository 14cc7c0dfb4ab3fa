/*
 * Maps the role values of two hosts onto the space's roles and gives the text of a role, holding
 * no state; a value it does not recognise becomes none instead of a guessed role.
 */
#include "git_sync/host/host_roles.h"

#include "git_sync/host/host_request.h"

namespace zelt::git_sync {

std::optional<std::string_view> host_role_name(std::optional<HostRole> role) {
  if (!role) return std::nullopt;
  return sync::space_role_text(*role);
}

std::optional<HostRole> github_role_from_name(std::string_view role_name) {
  if (role_name == "admin" || role_name == "maintain") return HostRole::Owner;
  if (role_name == "write") return HostRole::Member;
  if (role_name == "triage" || role_name == "read") return HostRole::Reader;
  return std::nullopt;
}

std::optional<HostRole> gitlab_role_from_access_level(const Json* access_level) {
  const auto found = body_non_negative_integer(access_level);
  if (!found) return std::nullopt;
  const std::uint64_t level = *found;
  // Tested from the highest down, so each test needs only its lower bound: 35 fails 40, passes 30
  // and gives Member.
  if (level >= 40) return HostRole::Owner;
  if (level >= 30) return HostRole::Member;
  if (level >= 5) return HostRole::Reader;
  return std::nullopt;
}

}  // namespace zelt::git_sync
