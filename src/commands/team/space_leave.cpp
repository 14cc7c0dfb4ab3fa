/*
 * Takes the signed-in person out of a team space, by one of two routes chosen by the kind of
 * remote its repository has. The command gathers what the leave needs in a LeaveContext and makes
 * its checks along the way, so neither route starts until the checks for it have passed. The leave
 * itself then runs through run_blocking_work, and its result is answered as JSON.
 */
#include "commands/team/space_leave.h"

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "git_sync/remotes.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_states.h"
#include "team/leave/connected_leave.h"
#include "team/leave/leave_refusal.h"
#include "team/leave/shared_folder_leave.h"
#include "team/space_rows_removal.h"

namespace zelt::commands {

namespace {

constexpr std::string_view kLeaveTaskFailed = "The leave did not run";

}  // namespace

Json space_leave(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  const auto person = sync::get_context_org(core);
  if (!person) throw AppError::other("No one is signed in");
  sync::ensure_own_space(core, args.org_id);
  // A personal space has its owner's id as its own id, so equal ids mean that there is no team to
  // leave.
  if (args.org_id == *person) throw AppError::other("Your personal space is yours: there is nothing to leave.");

  team::LeaveContext leave;
  leave.data_dir = resolve_app_data_dir(core);
  leave.sync_dir = git_sync::build_space_sync_dir(leave.data_dir, args.org_id, true);
  leave.person = *person;
  // Read before the config is checked, because the refusals below name the space to the user.
  leave.name = db::with_database(core.database(),
                                 [&](db::Connection& conn) { return team::team_space_name(conn, args.org_id); });
  auto config = git_sync::load_git_config(leave.sync_dir.dir);
  if (!config)
    throw AppError::other(fmt::format("This computer is not connected to {}'s repository, so the team would not hear "
                                      "that you left. Connect it in the sync card first, then leave.",
                                      leave.name));
  // The config is moved from here, so the steps below must read leave.config instead.
  leave.config = std::move(*config);
  const bool web_remote = git_sync::is_web_remote(leave.config.remote);
  // This check answers by throwing; it is told the kind of remote, and runs before either route
  // begins.
  db::with_database(core.database(), [&](db::Connection& conn) {
    team::check_leave_allowed(conn, args.org_id, leave.person, web_remote);
  });

  // The shared folder route returns here, so the manuals check below applies to web remotes only.
  if (!web_remote)
    return run_blocking_work(core, kLeaveTaskFailed, [&] { return team::leave_shared_folder_space(core, leave); })
        .to_json();
  if (!leave.config.include.documents)
    throw AppError::other(fmt::format("This computer does not send manuals to {} (Settings, Sync), so a manual added "
                                      "here would be lost. Turn manuals on there, let it sync, then leave.",
                                      leave.name));
  // The task holds leave by reference, which works because its result is awaited within this
  // statement.
  return run_blocking_work(core, kLeaveTaskFailed, [&] { return team::leave_connected_space(core, leave); })
      .to_json();
}

}  // namespace zelt::commands
