#pragma once
// Names a team space gives its host: the repository or project name of a new
// team space, and the user name git sends with a token over https.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::git_sync {

// Every team space's repository or project name begins with this.
inline constexpr std::string_view kTeamRepositoryPrefix = "zelt-team-";

// "zelt-team-" and the first 8 ASCII letters or digits of the space id (other
// characters skipped), lower-cased; fewer when the id has fewer.
std::string team_repository_name(std::string_view space_id);

// "github": the stored user name when given, else "git"; "gitlab": "oauth2"
// (a given name is not used); any other kind: "git".
std::string credential_user_for_host(std::string_view host_kind, const std::optional<std::string>& stored_user);

}  // namespace zelt::git_sync
