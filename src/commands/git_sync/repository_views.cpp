/*
 * Answers four read requests about a space's repository. Each command decodes its arguments, has
 * own_sync_dir check the space and find its folder, reads through run_blocking_work and turns the
 * result into JSON afterwards. The pending changes and the detail of one change also need the
 * database and hold its guard for the whole read. The changes of a commit and the history work
 * from the repository folder and take no guard.
 */
#include "commands/git_sync/repository_views.h"

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "dispatch/records.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/views/change_detail.h"
#include "git_sync/views/commit_changes.h"
#include "git_sync/views/repository_history.h"
#include "git_sync/views/sync_changes.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"

namespace zelt {

namespace {

// The space's own sync folder, after the space check.
git_sync::SpaceSyncDir own_sync_dir(Core& core, const std::string& space_id, std::filesystem::path& data_dir) {
  // The check comes first, so a refused space throws before any path is resolved and leaves the
  // caller's data_dir untouched.
  sync::ensure_own_space(core, space_id);
  data_dir = resolve_app_data_dir(core);
  return git_sync::resolve_space_sync_dir(core, data_dir, space_id);
}

}  // namespace

namespace commands {

Json git_sync_changes(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  std::filesystem::path data_dir;
  const auto dir = own_sync_dir(core, args.org_id, data_dir);
  const auto config = git_sync::load_git_config(dir.dir);
  // The request below takes its include setting from the configuration, so without one there is
  // nothing to compute and the call ends before the database is locked.
  if (!config) throw AppError::other("No repository is connected");
  git_sync::SyncChangesRequest request;
  request.data_dir = data_dir;
  request.sync_dir = dir.dir;
  request.space_id = args.org_id;
  request.include = config->include;
  request.machine = sync::load_machine_identity(core, data_dir);
  request.app_version = core.config().version;
  // A borrowed pointer: the clock belongs to core, and the request lives only until this command
  // returns.
  request.clock = &core.clock();
  auto changes = run_blocking_work(core, "Changes task failed", [&] {
    // Taken inside the work rather than before it, so that waiting for the database also happens
    // there. The connection may be used only while this guard lives.
    db::DatabaseGuard guard(core.database());
    return git_sync::read_sync_changes(guard.conn(), request);
  });
  return git_sync::sync_changes_json(changes);
}

Json git_sync_change_detail(CallContext& ctx) {
  auto args = ctx.args<DetailArgs>();
  Core& core = ctx.core();
  std::filesystem::path data_dir;
  const auto dir = own_sync_dir(core, args.org_id, data_dir);
  // It reads files under the guard, so it waits on the blocking pool.
  auto detail = run_blocking_work(core, "Detail task failed", [&] {
    db::DatabaseGuard guard(core.database());
    return git_sync::read_change_detail(guard.conn(), data_dir, dir.dir / git_sync::kRepoFolder, args.org_id,
                                        args.table, args.id);
  });
  return git_sync::change_detail_json(detail);
}

Json git_sync_commit_changes(CallContext& ctx) {
  auto args = ctx.args<CommitArgs>();
  Core& core = ctx.core();
  std::filesystem::path data_dir;
  const auto dir = own_sync_dir(core, args.org_id, data_dir);
  auto list = run_blocking_work(core, "Commit task failed", [&] {
    return git_sync::list_commit_changes(dir.dir / git_sync::kRepoFolder, args.commit);
  });
  return sync::write_change_list(list);
}

Json git_sync_history(CallContext& ctx) {
  auto args = ctx.args<HistoryArgs>();
  Core& core = ctx.core();
  std::filesystem::path data_dir;
  const auto dir = own_sync_dir(core, args.org_id, data_dir);
  const auto steps = git_sync::history_steps(args.limit);
  auto entries = run_blocking_work(core, "History task failed", [&] {
    return git_sync::read_repository_history(dir.dir / git_sync::kRepoFolder, steps);
  });
  return git_sync::history_json(entries);
}

}  // namespace commands

}  // namespace zelt
