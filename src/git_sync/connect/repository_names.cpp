/*
 * Derives the names a host sees: a repository name from a space id, and the user name that goes
 * with a token.
 */
#include "git_sync/connect/repository_names.h"

namespace zelt::git_sync {

std::string team_repository_name(std::string_view space_id) {
  std::string name(kTeamRepositoryPrefix);
  int taken = 0;
  for (char c : space_id) {
    // Counts kept characters, not those read: "Ab-12_Cd34ef" gives "zelt-team-ab12cd34". An id
    // without letters or digits leaves the bare prefix.
    if (taken == 8) break;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) continue;
    name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    ++taken;
  }
  return name;
}

std::string credential_user_for_host(std::string_view host_kind, const std::optional<std::string>& stored_user) {
  if (host_kind == "github") return stored_user ? *stored_user : "git";
  if (host_kind == "gitlab") return "oauth2";
  return "git";
}

}  // namespace zelt::git_sync
