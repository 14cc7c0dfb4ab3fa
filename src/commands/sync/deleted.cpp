#include "commands/sync/deleted.h"

#include <sys/stat.h>

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "dispatch/records.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_status.h"
#include "sync/history/deleted_records.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"
#include "sync/history/record_restore.h"
#include "sync/space/sync_lock.h"

namespace zelt {

namespace {

namespace fs = std::filesystem;

bool stands_as(const fs::path& path, mode_t kind) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Whether the space's repository carries restores already, so that a first
// restore here is nothing new to it: a space without a repository counts as
// carrying them.
bool repository_carries_restores(const fs::path& sync_dir) {
  return !stands_as(sync_dir / git_sync::kGitConfigFile, S_IFREG) ||
         stands_as(sync_dir / git_sync::kRepoFolder / "restored", S_IFDIR);
}

struct RestoreTask {
  sync::RestoreOutcome outcome;
  bool first_restores = false;  // the space had no restore marks before and has some now
};

}  // namespace

namespace commands {

Json deleted_list(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  auto copies = run_blocking_work(core, "The list did not run", [&] {
    db::DatabaseGuard guard(core.database());
    return sync::list_deleted_records(guard.conn(), args.org_id);
  });
  Json out = Json::array();
  for (const auto& copy : copies) out.push_back(sync::deleted_entry_json(copy));
  return out;
}

Json deleted_restore(CallContext& ctx) {
  auto args = ctx.args<RestoreArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const auto machine = sync::load_machine_identity(core, data_dir);
  const auto sync_dir = git_sync::resolve_space_sync_dir(core, data_dir, args.org_id);
  const bool carries_restores = repository_carries_restores(sync_dir.dir);

  auto task = run_blocking_work(core, "The restore did not run", [&] {
    // No sync may run while rows come back; the lock is let go last.
    std::optional<sync::SyncLockGuard> lock;
    try {
      lock.emplace(sync::wait_for_sync_lock(core));
    } catch (const AppError&) {
      throw AppError::other("A sync is running. Restore again in a moment.");
    }
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    RestoreTask done;
    const bool had_restores = sync::has_space_restores(conn, args.org_id);
    done.outcome = sync::restore_deleted_record(conn, core.clock(), args.org_id, args.table, args.id, machine.id);
    done.first_restores = !had_restores && sync::has_space_restores(conn, args.org_id);
    return done;
  });

  // The rows that came back are changes waiting for the next sync.
  git_sync::refresh_space_sync_status(core, args.org_id);
  Json out = Json::object();
  out["title"] = task.outcome.title;
  out["rows"] = task.outcome.rows;
  out["left_out"] = task.outcome.left_out;
  out["first_in_space"] = task.first_restores && !carries_restores;
  return out;
}

}  // namespace commands

}  // namespace zelt
