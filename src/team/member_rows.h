#pragma once
// A person's space_members row as a leave and its undoing change it, and the
// questions the removal of a left space asks of the rows. Every change gets a
// stamp strictly later than the row's last, so it wins when teammates merge.
// The caller holds the database guard (and the sync lock for the changes).
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/time.h"

namespace zelt::team {

struct MembershipRow {
  std::string role;
  std::string status;  // "active" or "removed"
  std::string updated_at;
  std::optional<std::string> left_at;
};

// The person's row of the space; none without one. AppError Database.
std::optional<MembershipRow> load_space_membership(db::Connection& conn, std::string_view space_id,
                                                   std::string_view user_id);

// Another account with a users row on this computer is still an active member.
// AppError Database.
bool other_account_in_space(db::Connection& conn, std::string_view space_id, std::string_view own_id);

// Marks the row removed with `left_at` (whatever its status was) and drops the
// person's host answer of the space. The row as it was, whose role puts it back
// if the leave is undone. AppError Other "You are not a member of this team
// space." without a row; AppError Database.
MembershipRow mark_member_left(db::Connection& conn, SystemTime now, std::string_view space_id,
                               std::string_view person_id, std::string_view left_at);

// Undoes a leave made at `at`: active again with the role the caller gives (a
// member file's word never grants it), both stamps after `at`. A missing row
// changes nothing. AppError Database.
void reactivate_member(db::Connection& conn, SystemTime now, std::string_view space_id, std::string_view person_id,
                       std::string_view role, std::string_view at);

}  // namespace zelt::team
