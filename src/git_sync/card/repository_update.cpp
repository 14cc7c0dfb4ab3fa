/*
 * Replaces the git.json of a connected space with an edited configuration, in two phases. The
 * first runs without the locks: it checks the address, settles the host kind and applies the team
 * host check, so that a refusal leaves git.json and the working tree as they were. The second
 * holds both locks while apply_update merges the edit with the configuration then on disk.
 */
#include "git_sync/card/repository_update.h"

#include <system_error>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/card/card_tokens.h"
#include "git_sync/card/config_view.h"
#include "git_sync/card/sign_in_carry_over.h"
#include "git_sync/commit_author.h"
#include "git_sync/connect/remote_address.h"
#include "git_sync/connect/team_host.h"
#include "git_sync/connect/typed_token.h"
#include "git_sync/git_config_update.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_folder_lock.h"
#include "git_sync/sync_markers.h"
#include "git_sync/sync_refusals.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {

namespace {

// Thrown at two points: when the first read finds no configuration, and when the update under the
// locks saves none.
constexpr std::string_view kNotConnected = "No repository is connected";

// The working tree and the markers of the old repository or branch. The
// markers of records held back stay: they name local records, not commits.
void forget_old_repository(const std::filesystem::path& sync_dir) {
  // A removal error is ignored and does not keep the markers from going.
  std::error_code ec;
  std::filesystem::remove_all(sync_dir / kRepoFolder, ec);
  remove_marker(sync_dir, kBaseCommitMarker);
  remove_marker(sync_dir, kImportPendingMarker);
  remove_marker(sync_dir, kUnsentMarker);
}

// `next` as the page sent it (remote, transport and host kind settled);
// `current` the configuration on disk, which becomes the one to save.
void apply_update(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                  GitConfig next, const std::optional<std::string>& typed, GitConfig& current) {
  // A blank branch means the current one. Settling it before the comparison below keeps an emptied
  // field from counting as a new branch and costing the working tree.
  if (trim_white_space(next.branch).empty()) next.branch = current.branch;
  // These three are taken from disk, whatever the page sent, so that an edit begun earlier cannot
  // bring back outdated values.
  next.connected_at = current.connected_at;
  next.token_rejected_at = current.token_rejected_at;
  next.reset_by = current.reset_by;

  // The texts are compared exactly: going from a remote ending in "/notes" to the same one ending
  // in "/notes.git" counts as a new repository and drops the working tree.
  if (next.remote != current.remote || next.branch != current.branch) {
    forget_old_repository(sync_dir);
    next.reset_by.reset();
  }

  // A typed token makes the carry-over needless and clears the rejection, which concerned the
  // sign-in used before. Without a typed token the rejection time copied above stays.
  if (typed) {
    store_typed_token(core, next.remote, *typed);
    reset_sync_refusals(core);
    next.token_rejected_at.reset();
  } else if (next.remote != current.remote) {
    carry_sign_in_over(core, data_dir, sync_dir, current.remote, next.remote);
  }
  fill_blank_commit_author(core, data_dir, next);
  // Assigned last, so that an exception from the keychain steps above leaves `current` as it was
  // read.
  current = std::move(next);
}

}  // namespace

SavedRepositoryConfig update_space_repository(Core& core, const RepositoryUpdate& request) {
  sync::ensure_own_space(core, request.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, request.org_id);
  // An early read without the locks, good for the refusal and the host kind only; the values to be
  // merged are read again under the locks.
  const auto old = core.run_blocking([&] { return load_git_config(space.dir); });
  if (!old) throw AppError::other(std::string(kNotConnected));

  GitConfig next = request.config;
  next.remote = std::string(trim_white_space(next.remote));
  check_remote_address(next.remote);
  next.transport = "https";
  // An unchanged remote already known as "gitlab" keeps that kind without being classified again.
  // The kind the page sent is overwritten in either branch.
  if (next.remote == old->remote && old->host_kind == "gitlab") {
    next.host_kind = "gitlab";
  } else {
    next.host_kind = core.run_blocking([&] { return host_kind_for_remote(core, next.remote); });
  }
  const auto typed = typed_token(request.token);
  if (space.is_team) {
    const auto token = typed ? typed : fresh_stored_token(core, data_dir, next.remote);
    next.host_kind = check_team_host(core, next.remote, next.host_kind, token);
  }

  return core.run_blocking([&] {
    // Both locks need a name: a temporary would be released at the end of its own statement,
    // before the working tree is touched.
    const auto lock = sync::wait_for_sync_lock(core);
    const SyncFolderLock folder = lock_sync_folder(space.dir);
    const auto saved = update_git_config(core, space.dir, [&](GitConfig& current) {
      apply_update(core, data_dir, space.dir, next, typed, current);
      return true;
    });
    if (!saved) throw AppError::other(std::string(kNotConnected));
    return SavedRepositoryConfig{*saved, has_token_for(core, data_dir, saved)};
  });
}

}  // namespace zelt::git_sync
