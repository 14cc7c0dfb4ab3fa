/*
 * Stops a space command with an exception unless the person may use the space, asking the database
 * only when the id is not their own context.
 */
#include "sync/space/own_space.h"

#include "core/core.h"
#include "core/error.h"
#include "sync/space/space_roles.h"
#include "sync/space/sync_states.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

void ensure_own_space(Core& core, std::string_view space_id) {
  auto context = get_context_org(core);
  if (!context) throw AppError::other("No one is signed in");
  if (*context == space_id) return;
  bool allowed = false;
  // Taking the guard is inside the try too, so a failure there ends in the same refusal.
  try {
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    allowed = is_team_space(conn, space_id) && lookup_space_role(conn, space_id, *context).has_value();
  } catch (const AppError&) {
    allowed = false;
  }
  if (!allowed) throw AppError::other("This space is not one of yours.");
}

}  // namespace zelt::sync
