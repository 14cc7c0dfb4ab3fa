/*
 * Gathers what a GitHub call for a team space needs, the owner, repository name and token, from
 * the space's saved sync configuration and the stored sign-in. It goes through a chain of checks
 * in which each step uses what an earlier one found, and it throws at the first gap, so a caller
 * that gets a result has all three parts.
 */
#include "team/github/github_team_repo.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/github/github_token.h"
#include "git_sync/host/host_target.h"

namespace zelt::team {

GithubTeamRepo resolve_github_team_repo(Core& core, std::string_view org_id) {
  const auto data_dir = resolve_app_data_dir(core);
  const auto space = git_sync::resolve_space_sync_dir(core, data_dir, org_id);
  // Tested before the configuration is read, so a personal space gets this sentence whether or not
  // it is connected.
  if (!space.is_team) throw AppError::other("Only a team space has people to invite.");
  const auto config = git_sync::load_git_config(space.dir);
  if (!config) throw AppError::other("Connect the team space to a repository on GitHub first, in the sync card.");
  auto named = git_sync::github_owner_and_repo(config->remote, core.config().hosts);
  if (!named)
    throw AppError::other(
        "Inviting by GitHub account works for a team space on GitHub. On another host, add the person to the "
        "repository there and send them its address.");
  auto token = git_sync::read_github_token(core, data_dir);
  if (!token) throw AppError::other("Sign in with GitHub first.");
  // The pair holds the owner first and the repository second, and the braces fill the struct by
  // position: reordering its fields would swap the values silently, since all three are strings.
  return GithubTeamRepo{std::move(named->first), std::move(named->second), std::move(*token)};
}

}  // namespace zelt::team
