/*
 * Builds the label in two lookups of unequal weight: the space name is required and its absence
 * ends the call, while the role falls back to a default.
 */
#include "sync/space/share/team_move_label.h"

#include "core/db/named_params.h"
#include "core/error.h"
#include "sync/tables/row_access.h"

namespace zelt::sync {

TeamMoveLabel team_move_label(db::Connection& conn, std::string_view from_space, std::string_view target_space) {
  TeamMoveLabel label;
  {
    auto st = db::prepare_named(conn, "SELECT name FROM organizations WHERE id = :target",
                                {{":target", db::Value(target_space)}});
    if (!st.step() || st.is_null(0)) throw AppError::database("Query returned no rows");
    label.space_name = st.text(0);
  }
  // This lookup stands outside the try block below, so an error it throws reaches the caller
  // instead of becoming a default role.
  const auto user = find_space_user(conn, from_space);
  // Set before the query so that no row, a NULL role and a failed query all leave this value.
  label.role = "member";
  try {
    auto st = db::prepare_named(conn, "SELECT role FROM space_members WHERE space_id = :target AND user_id = :user",
                                {{":target", db::Value(target_space)}, {":user", db::Value(user)}});
    if (st.step() && !st.is_null(0)) label.role = st.text(0);
  } catch (const AppError&) {
  }
  return label;
}

}  // namespace zelt::sync
