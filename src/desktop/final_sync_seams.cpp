/*
 * Connects the final sync to the git_sync and sync modules by filling the functions of
 * FinalSyncSeams with lambdas. They capture nothing and get what they need as arguments, so a copy
 * of the struct carries no state of its own.
 */
#include "desktop/final_sync.h"
#include "git_sync/git_config.h"
#include "git_sync/run/sync_mode.h"
#include "git_sync/space_sync/space_sync.h"
#include "git_sync/syncable_spaces.h"
#include "sync/space/pending_changes.h"
#include "sync/space/sync_states.h"

namespace zelt::desktop {

FinalSyncSeams space_sync_seams() {
  FinalSyncSeams seams;
  seams.sync_context = [](Core& core) {
    // Both answers are read through one handle instead of two separate calls.
    auto states = sync::lock_sync_states(core);
    return SyncContext{states->context_org, states->running_space.has_value()};
  };
  seams.list_candidates = [](Core& core, const std::filesystem::path& data_dir, const std::string& context_id) {
    std::vector<SyncCandidate> out;
    // is_team travels along because run_space_sync below has to hand it back in its SpaceSyncDir.
    for (auto& dir : git_sync::list_syncable_team_spaces(core, data_dir, context_id))
      out.push_back(SyncCandidate{std::move(dir.space_id), std::move(dir.dir), dir.is_team});
    return out;
  };
  seams.load_config = [](const std::filesystem::path& sync_folder) -> std::optional<FinalSyncConfig> {
    auto config = git_sync::load_git_config(sync_folder);
    if (!config) return std::nullopt;
    return FinalSyncConfig{config->auto_sync, config->token_rejected_at, config->reset_by, config->include};
  };
  seams.count_pending_changes = [](db::Connection& conn, const std::string& space_id,
                                   const std::filesystem::path& data_dir, const SyncInclude& include) {
    return static_cast<std::int64_t>(sync::count_pending_changes(conn, space_id, data_dir, include).count);
  };
  seams.run_space_sync = [](Core& core, const SelectedSpace& selected, std::string_view mode) {
    // The whole git.json, as it is now: the selection kept only what it decides by.
    const auto config = git_sync::load_git_config(selected.space.sync_folder);
    // The configuration may have gone since the selection; the space is then left out without an
    // error.
    if (!config) return;
    const git_sync::SpaceSyncDir space{selected.space.space_id, selected.space.sync_folder, selected.space.team};
    // A mode that does not parse falls back to Push.
    git_sync::run_space_sync(core, space, *config, git_sync::parse_sync_mode(mode).value_or(git_sync::SyncMode::Push));
  };
  return seams;
}

}  // namespace zelt::desktop
