/*
 * Answers the preview of a share and the share itself. Both first need a signed-in organization
 * and have the target space checked, then do their database work through run_blocking_work and
 * return its result as JSON. The preview takes no sync lock; the share holds one across its
 * database work, and its success is recorded only if nothing threw.
 */
#include "commands/share/share_commands.h"

#include "core/blocking_work.h"
#include "commands/share/share_args.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "git_sync/sync_status.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"
#include "sync/space/share/machine_share.h"
#include "sync/space/share/share_preview.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"

namespace zelt::commands {

Json space_share_preview(CallContext& ctx) {
  auto args = ctx.args<SharePreviewArgs>();
  Core& core = ctx.core();
  const auto own = sync::get_context_org(core);
  if (!own) throw AppError::other("No one is signed in");
  // Without a target there is no space to check yet, and the preview is given the same empty
  // value.
  if (args.to_space) sync::ensure_own_space(core, *args.to_space);
  // On the blocking pool: the preview holds the database guard throughout.
  const auto preview = run_blocking_work(core, "The preview did not run", [&] {
    return db::with_database(core.database(), [&](db::Connection& conn) {
      return sync::preview_machine_share(conn, *own, args.equipment_key, args.to_space);
    });
  });
  return preview.to_json();
}

Json space_share_machine(CallContext& ctx) {
  auto args = ctx.args<ShareMachineArgs>();
  Core& core = ctx.core();
  const auto own = sync::get_context_org(core);
  if (!own) throw AppError::other("No one is signed in");
  sync::ensure_own_space(core, args.to_space);
  const auto data_dir = resolve_app_data_dir(core);
  const auto machine = sync::load_machine_identity(core, data_dir);

  const auto result = run_blocking_work(core, "Share task failed", [&] {
    // Tried once: a share never waits behind a sync. The lock outlives the guard.
    std::optional<sync::SyncLockGuard> lock;
    // Whatever AppError the attempt throws, the caller gets the one sentence below. The guard is
    // declared outside this block so that it is still held during the database call.
    try {
      lock.emplace(sync::try_begin_sync(core));
    } catch (const AppError&) {
      throw AppError::other("A sync is running. Share again in a moment.");
    }
    // The organization and the machine's id come from the core, not from the caller, who chooses
    // only the target space and the equipment.
    const sync::MachineShare share{*own, args.to_space, args.equipment_key, machine.id, now_iso(core)};
    return db::with_database(core.database(),
                             [&](db::Connection& conn) { return sync::share_machine_into_team(conn, share); });
  });
  // The moved rows reach the team with its next sync.
  git_sync::record_sync_success(core, args.to_space);
  return result.to_json();
}

}  // namespace zelt::commands
