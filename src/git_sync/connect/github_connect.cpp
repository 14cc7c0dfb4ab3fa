/*
 * Connects a space to a repository in the signed-in GitHub account, or moves a space already on
 * GitHub to a new sign-in. Connecting settles the account first, because its token and login are
 * needed to find or make the repository; the clone URL that comes back goes into a new
 * configuration, which is saved before the first sync starts. Relinking keeps the repository and
 * changes the login and the stored credential. Both paths can start from the pending sign-in held
 * by the core and move it into the stored ones.
 */
#include "git_sync/connect/github_connect.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/commit_author.h"
#include "git_sync/connect/github_repository.h"
#include "git_sync/git_config.h"
#include "git_sync/git_config_update.h"
#include "git_sync/github_sign_in/github_account.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/hosts.h"
#include "git_sync/rejected_sign_in_marks.h"
#include "git_sync/remotes.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_refusals.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"
#include "git_sync/github/github_token.h"
#include "git_sync/connect/member_github_login.h"

namespace zelt::git_sync {

namespace {

struct GithubAccount {
  std::string login;
  std::string token;
};

// The pending sign-in, stored on the way; or the stored one with its login.
GithubAccount github_account_for_connect(Core& core, const std::filesystem::path& data_dir) {
  const std::string key = github_web_address(core.config().hosts);
  // The order matters: the new sign-in is written before the refusals and rejection marks are
  // cleared, so a failed write leaves those in place. The pending sign-in brings its login along,
  // whereas the stored one further down is a bare token whose login has to be fetched.
  if (auto pending = take_pending_github_sign_in(core)) {
    core.run_blocking([&] { write_stored_sign_in(core, key, pending->sign_in); });
    reset_sync_refusals(core);
    core.run_blocking([&] { clear_rejected_sign_in_marks(core, data_dir, key); });
    return {pending->login, pending->sign_in.token};
  }
  const auto token = read_github_token(core, data_dir);
  if (!token) throw AppError::other("Sign in with GitHub first");
  return {fetch_github_login(core, *token), *token};
}

// Starts from an empty GitConfig, so no setting of an earlier connection of the space carries
// over.
GitConfig github_space_config(Core& core, const std::filesystem::path& data_dir, std::string clone_url,
                              std::string login) {
  const auto machine = core.run_blocking([&] { return sync::load_machine_identity(core, data_dir); });
  GitConfig config;
  config.remote = std::move(clone_url);
  config.transport = "https";
  config.branch = "main";
  config.username = std::move(login);
  fill_blank_commit_author(config, machine, core.config().hosts.author_mail_domain);
  config.include = {.documents = true, .chats = true, .attachments = true};
  config.auto_sync = true;
  config.connected_at = now_iso(core);
  config.host_kind = "github";
  return config;
}

bool is_on_github_web_host(std::string_view remote, const HostsConfig& hosts) {
  const auto host = https_host(remote);
  const std::string github = github_web_host(hosts);
  return host && !github.empty() && (*host == github || *host == "www." + github);
}

}  // namespace

FirstSyncResult connect_github_space(Core& core, const GithubConnectRequest& request) {
  sync::ensure_own_space(core, request.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, request.org_id);

  const GithubAccount account = github_account_for_connect(core, data_dir);
  // The name is checked before the repository request because it becomes part of that request's
  // path. The account is settled earlier still, so a refused name does not bring back a pending
  // sign-in that was already taken.
  const std::string name = request.repo_name.value_or(default_github_repository_name(request.org_id, space.is_team));
  check_github_repository_name(name);
  std::string clone_url = find_or_create_github_repository(core, account.token, account.login, name, space.is_team);

  const GitConfig config = github_space_config(core, data_dir, std::move(clone_url), account.login);
  core.run_blocking([&] {
    // A token typed for this repository would shadow the account's sign-in.
    delete_typed_token(core, config.remote);
    save_git_config(space.dir, config);
  });
  // The configuration is already saved here, so a failure is recorded against the space before it
  // is passed on, and the first sync does not run.
  if (space.is_team) {
    try {
      core.run_blocking([&] { set_member_github_login(core, request.org_id, account.login); });
    } catch (const AppError& failure) {
      record_failed_connect(core, request.org_id, config.remote, failure);
      throw;
    }
  }
  return connect_and_sync_space(core, request.org_id, config, request.join, true);
}

Json relink_github_space(Core& core, std::string_view org_id) {
  sync::ensure_own_space(core, org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, org_id);
  const auto loaded = core.run_blocking([&] { return load_git_config(space.dir); });
  if (!loaded) throw AppError::other("No repository is connected");
  const auto& hosts = core.config().hosts;
  if (!is_on_github_web_host(loaded->remote, hosts))
    throw AppError::other(fmt::format(
        "This space's repository is not on {}, so a GitHub sign-in cannot reach it. Its own sign-in is in "
        "Settings, under Sync.",
        github_web_host(hosts)));

  // Peeked at, not taken: if a later step throws, the pending sign-in is still there for another
  // try.
  const auto pending = peek_pending_github_sign_in(core);
  if (!pending) throw AppError::other("Sign in with GitHub first");
  // Stored under the space's own remote, while connecting stores under the GitHub web address.
  core.run_blocking([&] { write_stored_sign_in(core, loaded->remote, pending->sign_in); });
  reset_sync_refusals(core);
  const auto saved = core.run_blocking([&] {
    return update_git_config(core, space.dir, [&](GitConfig& config) {
      // Login and rejection time change in one update, so the new login is not saved together with
      // the old token's rejection.
      config.username = pending->login;
      config.token_rejected_at.reset();
      return true;
    });
  });
  // The configuration was present at the first load but can be gone by the time of the update,
  // hence the second check.
  if (!saved) throw AppError::other("No repository is connected");
  core.run_blocking([&] { clear_rejected_sign_in_marks(core, data_dir, saved->remote); });
  clear_pending_github_sign_in(core);
  return git_config_reply_json(saved, true);
}

}  // namespace zelt::git_sync
