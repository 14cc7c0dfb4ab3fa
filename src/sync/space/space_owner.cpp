/*
 * Decides whether a person owns a space and turns a negative answer into an error naming the
 * refused action. The space check and the sign-in check come first, so their own messages win over
 * the ownership one.
 */
#include "sync/space/space_owner.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "sync/space/own_space.h"
#include "sync/space/space_roles.h"
#include "sync/space/sync_states.h"

namespace zelt::sync {

bool is_space_owner(db::Connection& conn, std::string_view space_id, std::string_view person_id) {
  if (space_id == person_id) return true;
  return sync::lookup_space_role(conn, space_id, person_id) == sync::SpaceRole::Owner;
}

void require_space_owner(Core& core, std::string_view space_id, std::string_view action) {
  sync::ensure_own_space(core, space_id);
  auto me = sync::get_context_org(core);
  if (!me) throw AppError::other("No one is signed in");
  bool owner = false;
  try {
    // The guard covers just the role query and is taken after the context lookup; a failure to
    // take it lands in the catch below.
    db::DatabaseGuard guard(core.database());
    owner = is_space_owner(guard.conn(), space_id, *me);
  } catch (const AppError&) {
    owner = false;
  }
  if (!owner) throw AppError::other(fmt::format("Only an owner of the team space can {}.", action));
}

}  // namespace zelt::sync
