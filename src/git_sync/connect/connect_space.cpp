/*
 * Takes a typed connection form through its checks to a saved git.json and hands over to the first
 * sync. The order matters: address, team host and visibility are settled before a typed token is
 * stored, and git.json is written last, so that a refusal on the way leaves no new connection
 * behind. Without a typed token a stored one must exist.
 */
#include "git_sync/connect/connect_space.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/commit_author.h"
#include "git_sync/connect/remote_address.h"
#include "git_sync/connect/repository_visibility.h"
#include "git_sync/connect/team_host.h"
#include "git_sync/connect/typed_token.h"
#include "git_sync/github_renewal.h"
#include "git_sync/rejected_sign_in_marks.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_refusals.h"
#include "sync/space/own_space.h"

namespace zelt::git_sync {

namespace {

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// A stored token read on the blocking pool; a task that fails counts as none.
std::optional<std::string> stored_token(Core& core, const std::filesystem::path& data_dir, std::string_view remote) {
  // A failed read counts as no token, so the user is asked for one instead of being shown a
  // keychain error.
  try {
    return core.run_blocking([&] { return get_fresh_token(core, data_dir, remote); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

FirstSyncResult connect_space(Core& core, const ConnectRequest& request) {
  sync::ensure_own_space(core, request.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, request.org_id);

  GitConfig config = request.config;
  config.remote = std::string(trim_white_space(config.remote));
  if (config.remote.empty()) throw AppError::other("Enter the repository URL");
  if (is_blank(config.branch)) config.branch = "main";
  check_remote_address(config.remote);
  config.transport = "https";
  config.host_kind = core.run_blocking([&] { return host_kind_for_remote(core, config.remote); });

  // A pasted token often brings a line break along: it is used trimmed
  // everywhere, so that the checks and the sync send the same one.
  std::optional<std::string> typed;
  if (request.token && !is_blank(*request.token)) typed = std::string(trim_white_space(*request.token));

  if (space.is_team) {
    const auto check_token = typed ? typed : stored_token(core, data_dir, config.remote);
    config.host_kind = check_team_host(core, config.remote, config.host_kind, check_token);
  }
  core.run_blocking([&] { fill_blank_commit_author(core, data_dir, config); });

  const auto stored = typed ? std::nullopt : stored_token(core, data_dir, config.remote);
  const auto visibility = check_repository_visibility(core, config.remote, typed ? typed : stored);
  // Only the verdict Public refuses. Unknown goes on, since it does not show that the repository
  // is open.
  if (visibility.verdict == VisibilityAnswer::Verdict::Public) throw AppError::other(visibility.sentence);
  if (typed) {
    // Stored before the first sync, which reads the token from the keychain again. The refusals
    // and rejection marks go with it, because they stem from sign-ins used before this one.
    core.run_blocking([&] { store_typed_token(core, config.remote, *typed); });
    reset_sync_refusals(core);
    core.run_blocking([&] { clear_rejected_sign_in_marks(core, data_dir, config.remote); });
  } else if (!stored) {
    throw AppError::other("Enter a token for this repository");
  }

  // A rejection time that came along with the form would stop the first sync at once:
  // first_sync_after_connect throws while it is set.
  config.token_rejected_at.reset();
  config.connected_at = now_iso(core);
  core.run_blocking([&] { save_git_config(space.dir, config); });
  // The final argument allows the connection just written to be cleared when the repository turns
  // out to belong to another space; after other failures git.json stays.
  return connect_and_sync_space(core, request.org_id, config, request.join, true);
}

}  // namespace zelt::git_sync
