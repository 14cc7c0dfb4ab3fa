#include "team/tick/auto_sync_tick.h"

#include <exception>
#include <filesystem>
#include <optional>

#include "core/core.h"
#include "git_sync/auto_sync/auto_sync_pass.h"
#include "git_sync/space_sync/space_sync.h"
#include "sync/space/sync_states.h"
#include "team/tick/leave_phase.h"

namespace zelt::team {

void run_auto_sync_tick(Core& core, const SpaceSyncStep& sync_space) {
  std::filesystem::path data_dir;
  try {
    data_dir = resolve_app_data_dir(core);
  } catch (const std::exception&) {
    return;
  }
  // Reading the context makes the sync states when they are missing; states
  // made just now hold no context, so such a turn ends here too.
  const auto person = sync::get_context_org(core);
  if (!person) return;
  settle_pending_leaves(core, data_dir, *person, core.clock().monotonic_now());
  sync_due_spaces(core, data_dir, *person, sync_space);
}

void sync_space_unattended(Core& core, const git_sync::SpaceSyncDir& space, const git_sync::GitConfig& config) {
  git_sync::run_space_sync(core, space, config, git_sync::SyncMode::Sync);
}

void install_auto_sync_tick(Core& core) {
  git_sync::auto_sync_pass(core).run = [](Core& c) { run_auto_sync_tick(c, sync_space_unattended); };
}

}  // namespace zelt::team
