/*
 * Reads a space's kind from its organizations row, where a database error counts as an unknown
 * space rather than failing the caller.
 */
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

// A space that is missing or whose lookup fails gets the plain "workspace" key, because
// is_team_space answers no for both.
std::string workspace_seen_key(db::Connection& conn, std::string_view space_id) {
  if (is_team_space(conn, space_id)) return "workspace@" + std::string(space_id);
  return "workspace";
}

std::optional<std::string> space_kind(db::Connection& conn, std::string_view space_id) {
  try {
    return conn.query_text("SELECT kind FROM organizations WHERE id = ?1", {db::Value(space_id)});
  } catch (const AppError&) {
    return std::nullopt;
  }
}

}  // namespace zelt::sync
