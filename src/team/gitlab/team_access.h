#pragma once
// What a people command needs for a team space on GitLab: the server, the
// project, and the token to send.
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::team {

struct GitlabTeamAccess {
  std::string api_base;      // the server base
  std::string project_path;  // "group/project" of the space's repository, without ".git"
  std::string token;         // sent in PRIVATE-TOKEN; never logged
};

// The server's own sign-in first, else the token stored for the space's
// repository. AppError Other with the sentence of what is missing: not a team
// space, not connected, not on GitLab, no token with the api scope. Reads the
// keychain on the blocking pool: call it from a command's task.
GitlabTeamAccess load_gitlab_team_access(Core& core, std::string_view space_id);

}  // namespace zelt::team
