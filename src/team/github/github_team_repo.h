#pragma once
// The GitHub repository of a team space, and the token to act on it, for the
// commands that manage the space's people on GitHub.
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::team {

struct GithubTeamRepo {
  std::string owner;
  std::string repo;   // without ".git"
  std::string token;  // the stored GitHub access token; never logged
};

// Refusals in this order, the first one ends it: the data directory's and the
// space folder's own errors; "Only a team space has people to invite."; the
// space has no git.json; its address names no repository on the GitHub web
// host (only the address decides, not the stored host kind); no GitHub
// sign-in ("Sign in with GitHub first.").
GithubTeamRepo resolve_github_team_repo(Core& core, std::string_view org_id);

}  // namespace zelt::team
