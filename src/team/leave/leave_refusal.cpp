/*
 * Judges a leave from the space_members rows and words the refusal for the person. leave_refusal
 * goes through the rules in turn and returns the first sentence that applies; check_leave_allowed
 * decides whether those rules count for this space at all and turns a sentence into an error. Both
 * only read, so they can be run again at any time.
 */
#include "team/leave/leave_refusal.h"

#include <fmt/format.h>

#include "core/error.h"
#include "sync/export/export_finish.h"
#include "team/member_rows.h"
#include "team/space_rows_removal.h"

namespace zelt::team {

namespace {

// A query without a value counts as 0. Both callers refuse on 0, so the fallback blocks a leave
// rather than letting it through.
std::int64_t count_others(db::Connection& conn, const char* sql, std::string_view space_id, std::string_view person) {
  return conn.query_int(sql, {db::Value(space_id), db::Value(person)}).value_or(0);
}

}  // namespace

std::optional<std::string> leave_refusal(db::Connection& conn, std::string_view space_id, std::string_view person) {
  const auto name = team_space_name(conn, space_id);
  const auto row = load_space_membership(conn, space_id, person);
  if (!row) return fmt::format("You are not a member of {}.", name);
  if (row->status != "active") return fmt::format("You are no longer in {}.", name);
  const bool owner = row->role == "owner";
  const auto others = count_others(
      conn, "SELECT count(*) FROM space_members WHERE space_id = ?1 AND user_id <> ?2 AND status = 'active'",
      space_id, person);
  // Comes before the owner check: a lone owner has nobody to promote, so that check's advice could
  // not be followed.
  if (others == 0) {
    if (owner) return fmt::format("You are the only member of {}. Invite someone and make them an owner first, then leave.", name);
    return fmt::format("You are the last one in {}, so there is no team to leave. Its data stays on this computer.",
                       name);
  }
  // Counts owners only when the leaver is one. With two other active members and no owner among
  // them, an owner is refused here, while a plain member may go.
  if (owner && count_others(conn,
                            "SELECT count(*) FROM space_members WHERE space_id = ?1 AND user_id <> ?2 AND role = "
                            "'owner' AND status = 'active'",
                            space_id, person) == 0)
    return fmt::format("You are the only owner of {}. Make someone else an owner first, then leave.", name);
  return std::nullopt;
}

bool check_leave_allowed(db::Connection& conn, std::string_view space_id, std::string_view person, bool web_remote) {
  const bool host_managed = sync::host_member_list_known(conn, space_id);
  if (!host_managed && web_remote) {
    if (auto refusal = leave_refusal(conn, space_id, person)) throw AppError::other(std::move(*refusal));
  }
  return host_managed;
}

}  // namespace zelt::team
