/*
 * Translates roles between text and enum and finds a person's role from two tables in turn. The
 * second table is asked only when the first has no row or its query fails.
 */
#include "sync/space/space_roles.h"

#include "core/error.h"

namespace zelt::sync {

// The match is exact, so "Owner" with a capital gives no role.
std::optional<SpaceRole> space_role_from_text(std::string_view text) {
  if (text == "owner") return SpaceRole::Owner;
  if (text == "member") return SpaceRole::Member;
  if (text == "reader") return SpaceRole::Reader;
  return std::nullopt;
}

std::string_view space_role_text(SpaceRole role) {
  switch (role) {
    case SpaceRole::Owner: return "owner";
    case SpaceRole::Member: return "member";
    case SpaceRole::Reader: return "reader";
  }
  return "";
}

std::optional<SpaceRole> lookup_space_role(db::Connection& conn, std::string_view space_id,
                                           std::string_view person_id) {
  const std::vector<db::Value> params{db::Value(space_id), db::Value(person_id)};
  try {
    auto st = conn.prepare("SELECT role FROM space_host_me WHERE space_id = ?1 AND user_id = ?2");
    st.bind_all(params);
    if (st.step()) {
      auto role = st.optional_text(0);
      // Any host row ends the search: with a NULL or unknown role here, the person gets no role
      // even if an active member row says "owner".
      return role ? space_role_from_text(*role) : std::nullopt;
    }
  } catch (const AppError&) {
    // A failing host list leaves the decision to the member list.
  }
  try {
    auto role = conn.query_text(
        "SELECT role FROM space_members WHERE space_id = ?1 AND user_id = ?2 AND status = 'active'", params);
    // Rows with another status are filtered out by the query and count as no row.
    return role ? space_role_from_text(*role) : std::nullopt;
  } catch (const AppError&) {
    return std::nullopt;
  }
}

}  // namespace zelt::sync
