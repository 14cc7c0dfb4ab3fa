#include "git_sync/card/repository_disconnect.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/git_config_update.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_folder_lock.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {

namespace {

void forget_token(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                  const std::string& remote) {
  try {
    delete_typed_token(core, remote);
    if (!is_sign_in_key_shared(core, data_dir, sync_dir, remote)) forget_stored_token(core, remote);
  } catch (const AppError&) {
    // A key the keychain cannot name holds nothing to forget.
  }
}

}  // namespace

void disconnect_space_repository(Core& core, std::string_view org_id) {
  sync::ensure_own_space(core, org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, org_id);
  core.run_blocking([&] {
    const auto lock = sync::wait_for_sync_lock(core);
    const SyncFolderLock folder = lock_sync_folder(space.dir);
    // Inside the configuration's own lock, so that no writer of a single
    // member saves the file again after it went.
    update_git_config(core, space.dir, [&](GitConfig& config) {
      forget_token(core, data_dir, space.dir, config.remote);
      clear_repository_connection(space.dir);
      return false;
    });
    clear_repository_connection(space.dir);
  });
}

}  // namespace zelt::git_sync
