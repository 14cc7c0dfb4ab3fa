/*
 * Builds the request of one run by combining the caller's space, config, machine, token and mode
 * with the core's version, database and event progress.
 */
#include "git_sync/run/space_sync_request.h"

#include "core/core.h"

namespace zelt::git_sync {

GitSyncRequest space_sync_request(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                  const GitConfig& config, const sync::MachineIdentity& machine,
                                  std::optional<std::string> token, SyncMode mode) {
  // Designated initializers have to follow the order in which GitSyncRequest declares its fields,
  // so a new one goes in at its declared place.
  return GitSyncRequest{
      .token = std::move(token),
      .app_data_dir = data_dir,
      .space_id = space.space_id,
      .app_version = core.config().version,
      .database = sync::DatabaseRunner(core.database()),
      .progress = sync::progress_to_events(core.events()),
      .sync_folder = space,
      .config = config,
      .machine = machine,
      .mode = mode,
  };
}

}  // namespace zelt::git_sync
