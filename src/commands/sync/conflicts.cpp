/*
 * Lists a space's open conflicts and carries out the person's decision on one of them. Both
 * commands check that the space is the person's own before answering, and do their database work
 * through run_blocking_work under a DatabaseGuard. A decision runs in stages: the conflict is
 * looked up by id, its space is checked, and only then is the decision applied.
 */
#include "commands/sync/conflicts.h"

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "sync/history/conflict_list.h"
#include "sync/history/conflict_resolution.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_states.h"

namespace zelt {

namespace {

constexpr std::string_view kDecisionFailed = "The decision did not run";

// The space whose people may decide the conflict; a conflict from before spaces
// existed needs only someone signed in, and its users are the signed-in
// person's.
std::string check_conflict_space(Core& core, const sync::ConflictSpace& conflict) {
  if (conflict.space_id) {
    sync::ensure_own_space(core, *conflict.space_id);
    return *conflict.space_id;
  }
  // Without a space id the signed-in person's own id stands in, and becomes the user_space that
  // decide_conflict receives.
  auto context = sync::get_context_org(core);
  if (!context) throw AppError::other("No one is signed in");
  return *context;
}

}  // namespace

namespace commands {

Json sync_conflicts(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  return run_blocking_work(core, "The list did not run", [&] {
    db::DatabaseGuard guard(core.database());
    return sync::list_open_conflicts(guard.conn(), args.org_id);
  });
}

Json sync_resolve_conflict(CallContext& ctx) {
  auto args = ctx.args<ResolveConflictArgs>();
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  // The action is judged before the conflict is looked up, so an unknown word is refused whether
  // or not the id exists.
  auto action = sync::conflict_action_from_text(args.action);
  if (!action) throw AppError::other("Unknown conflict action");

  run_blocking_work(core, kDecisionFailed, [&] {
    std::optional<sync::ConflictSpace> conflict;
    {
      // This guard ends with the inner block, so it is free again when the space check needs it;
      // the conflict is declared outside to outlive it.
      db::DatabaseGuard guard(core.database());
      conflict = sync::find_conflict_space(guard.conn(), args.id);
    }
    if (!conflict) throw AppError::other("That decision is no longer open.");
    // The space check takes the database guard itself.
    const std::string user_space = check_conflict_space(core, *conflict);
    db::DatabaseGuard guard(core.database());
    sync::decide_conflict(guard.conn(), args.id, *action, data_dir, user_space, now_iso(core));
  });
  return nullptr;
}

}  // namespace commands

}  // namespace zelt
