/*
 * Lists the team spaces a person has left that still have data on this computer, and removes the
 * data of one of them. Both commands start from the signed-in person and run the slow part through
 * run_blocking_work, handing it the app's data folder along with the database.
 */
#include "commands/team/left_spaces.h"

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "core/ids.h"
#include "sync/space/sync_states.h"
#include "team/former_spaces.h"
#include "team/space_data_removal.h"

namespace zelt::commands {

Json space_former(CallContext& ctx) {
  Core& core = ctx.core();
  Json out = Json::array();
  const auto person = sync::get_context_org(core);
  // With no one signed in the list is simply empty, whereas the removal below refuses with an
  // error.
  if (!person) return out;
  const auto data_dir = resolve_app_data_dir(core);
  const auto spaces = run_blocking_work(core, "The list did not run", [&] {
    return db::with_database(core.database(), [&](db::Connection& conn) {
      return team::list_former_spaces(conn, data_dir, *person, core.clock().now());
    });
  });
  for (const auto& space : spaces) out.push_back(space.to_json());
  return out;
}

Json space_remove_data(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  const auto own = sync::get_context_org(core);
  if (!own) throw AppError::other("No one is signed in");
  const auto data_dir = resolve_app_data_dir(core);
  // Every path the removal takes is built from this id.
  if (!is_uuid_text(args.org_id)) throw AppError::other("That is not a team space.");
  // The removal may give back no event; others_leave is then null, so the key is present in either
  // case.
  const auto event = run_blocking_work(core, "Removing the data did not run",
                                       [&] { return team::remove_space_data(core, data_dir, args.org_id, *own); });
  Json out = Json::object();
  out["others_leave"] = event ? event->to_json() : Json(nullptr);
  return out;
}

}  // namespace zelt::commands
