/*
 * Gathers the server base, project path and token that a people command needs, or throws the
 * sentence for the first thing missing. The space's folder leads to its configuration, whose
 * remote gives both the server and the project. The token is looked up last, once the space is
 * known to be a connected team space on GitLab.
 */
#include "team/gitlab/team_access.h"

#include <optional>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/remotes.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"

namespace zelt::team {

GitlabTeamAccess load_gitlab_team_access(Core& core, std::string_view space_id) {
  const auto data_dir = resolve_app_data_dir(core);
  const auto dir = git_sync::resolve_space_sync_dir(core, data_dir, space_id);
  if (!dir.is_team) throw AppError::other("Only a team space has people to invite.");
  auto config = git_sync::load_git_config(dir.dir);
  if (!config) throw AppError::other("Connect the team space to a project on GitLab first, in the sync card.");
  auto base = git_sync::derive_gitlab_base_url(config->remote);
  auto split = git_sync::split_repository_url(config->remote);
  // The remote must parse and the recorded host kind must also be "gitlab": an address that merely
  // has the right form is not enough.
  if (!base || config->host_kind != "gitlab" || !split)
    throw AppError::other("Adding people on GitLab works for a team space on GitLab.");

  std::optional<std::string> token;
  // The stored token is read only when the server's sign-in is absent. An exception from either
  // lookup counts as no token, so the user gets the sentence below rather than a keychain error.
  try {
    token = core.run_blocking([&] {
      auto secret = git_sync::read_keychain_secret(core, git_sync::format_gitlab_sign_in_key(*base));
      if (!secret) secret = git_sync::read_stored_token(core, data_dir, config->remote);
      return secret;
    });
  } catch (const std::exception&) {
    token.reset();
  }
  if (!token)
    throw AppError::other(
        "Making a project or adding people on GitLab needs a token with the api scope. The \"Create one on GitLab\" "
        "link makes one with it ticked.");
  return GitlabTeamAccess{*base, split->second, *token};
}

}  // namespace zelt::team
