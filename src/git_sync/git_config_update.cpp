/*
 * Runs a load, edit and save of a configuration as one step, under a mutex kept in the core's
 * state and shared by all folders.
 */
#include "git_sync/git_config_update.h"

#include <mutex>

#include "core/core.h"

namespace zelt::git_sync {

namespace {

struct GitConfigUpdates {
  std::mutex mutex;
};

}  // namespace

std::optional<GitConfig> update_git_config(Core& core, const std::filesystem::path& sync_dir,
                                           const std::function<bool(GitConfig&)>& change) {
  // Not recursive: a change that calls update_git_config again would deadlock.
  std::lock_guard lock(core.state<GitConfigUpdates>().mutex);
  auto config = load_git_config(sync_dir);
  if (!config) return std::nullopt;
  if (change(*config)) save_git_config(sync_dir, *config);
  return config;
}

}  // namespace zelt::git_sync
