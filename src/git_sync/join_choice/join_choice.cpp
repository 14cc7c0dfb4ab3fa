/*
 * Turns the user's answer into a first sync of the space. Checks come first; a configuration
 * carrying `reset_by` then takes a detour in which a token is fetched and the local repository is
 * rebuilt under locks. Both paths meet in connect_and_sync_space. The mark is lifted only after
 * that call, so an exception before it leaves the mark, and the next answer rebuilds again.
 */
#include "git_sync/join_choice/join_choice.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/commit_author.h"
#include "git_sync/git_config_update.h"
#include "git_sync/github_renewal.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/join_choice/repository_reset.h"
#include "git_sync/remotes.h"
#include "git_sync/run/repository_description.h"
#include "git_sync/stages/space_sync_state.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_folder_lock.h"
#include "git_sync/sync_status.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_lock.h"
#include "sync/tree/sync_tree.h"

namespace zelt::git_sync {

namespace {

// The rebuild holds the sync lock: a start over, the team tick's leave or a
// second join must not work on the same folder meanwhile.
void rebuild_started_over(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                          GitConfig config, const std::optional<std::string>& token) {
  // Both guards live to the end of the function, so the fetch, the manifest check and the clearing
  // all happen while they are held.
  const sync::SyncLockGuard lock = sync::try_begin_sync(core);
  const SyncFolderLock folder = lock_sync_folder(space.dir);
  // `config` is this function's own copy: an author filled in here reaches the reset's signature,
  // and the caller's object stays as it was.
  fill_blank_commit_author(core, data_dir, config);
  reset_repository_from_remote(space.dir, config, token, git_network(core.config().hosts));
  // Runs before the clearing on purpose: when the check throws, the space's sync bookkeeping is
  // still there.
  check_repository_manifest(sync::SyncTree(space.dir / kRepoFolder), space.space_id, space.is_team);
  clear_space_sync_state_guarded(core, space.space_id);
}

}  // namespace

bool is_join_mode(std::string_view mode) { return mode == "replace" || mode == "add" || mode == "mirror"; }

FirstSyncResult answer_join_choice(Core& core, std::string_view org_id, std::string_view mode) {
  sync::ensure_own_space(core, org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, org_id);
  const auto config = load_git_config(space.dir);
  if (!config) throw AppError::other("No repository is connected");
  if (!is_join_mode(mode)) throw AppError::other("Choose replace, add or mirror");
  clear_pending_github_sign_in(core);

  const bool started_over = config->reset_by.has_value();
  if (started_over) {
    // Read before the lock is taken: renewing the sign-in needs it free.
    std::optional<std::string> token;
    // A remote that is not a web address goes on without a token.
    if (is_web_remote(config->remote))
      token = core.run_blocking([&] { return get_fresh_token(core, data_dir, config->remote); });
    try {
      core.run_blocking([&] { rebuild_started_over(core, data_dir, space, *config, token); });
    } catch (const AppError&) {
      // An AppError keeps its own text; the handler below puts a prefix on other exceptions.
      throw;
    } catch (const std::exception& e) {
      throw AppError::other(fmt::format("Reset task failed: {}", e.what()));
    }
  }

  FirstSyncResult result = connect_and_sync_space(core, org_id, *config, std::string(mode), false);
  if (started_over) {
    update_git_config(core, space.dir, [](GitConfig& c) {
      // The callback looks again, since the mark may have gone after `config` was loaded; it
      // answers true only when it changed something.
      if (!c.reset_by) return false;
      c.reset_by.reset();
      return true;
    });
    record_sync_success(core, space.space_id);
  }
  return result;
}

}  // namespace zelt::git_sync
