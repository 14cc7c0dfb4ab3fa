#include "sync/space/team_spaces.h"

#include "core/error.h"

namespace zelt::sync {

bool is_team_space(db::Connection& conn, std::string_view space_id) {
  try {
    auto v = conn.query_int("SELECT kind = 'team' FROM organizations WHERE id = ?1", {db::Value(space_id)});
    return v && *v != 0;
  } catch (const AppError&) {
    return false;
  }
}

std::string workspace_seen_key(db::Connection& conn, std::string_view space_id) {
  if (is_team_space(conn, space_id)) return "workspace@" + std::string(space_id);
  return "workspace";
}

std::uint64_t move_machine_to_space(db::Connection&, const MachineMove&, std::set<std::string>&) { return 0; }

}  // namespace zelt::sync
