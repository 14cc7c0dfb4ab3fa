#pragma once
// Where a team space may live: on a host that manages the team's people
// (GitHub, or a GitLab server), never on a plain git server.
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Passes "github" and "gitlab"; any other kind throws AppError Other with the
// team sentence.
void require_team_host_kind(std::string_view kind);

// The kind the team space's host is confirmed as: "github" and "gitlab" as
// they are; "other" becomes "gitlab" when its https server accepts the token
// (not blank) as a GitLab token. Otherwise AppError Other: the team sentence,
// followed by the GitLab server's answer when it was asked.
std::string check_team_host(Core& core, std::string_view remote, std::string_view kind,
                            const std::optional<std::string>& token);

}  // namespace zelt::git_sync
