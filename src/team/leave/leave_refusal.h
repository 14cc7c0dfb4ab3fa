#pragma once
// Whether the team lets the person go: the space must keep someone in it, and
// an owner, once the person is out. These checks run before a leave changes
// anything, and again under the sync lock, since a sync may bring news. The
// caller holds the database guard.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::team {

// The sentence that forbids the person's leave of the space, or none.
// team_space_name's refusal and database errors pass through.
std::optional<std::string> leave_refusal(db::Connection& conn, std::string_view space_id, std::string_view person);

// Whether the team's host keeps the space's people (then the host decides who
// stays, and no member count is checked); for a space whose repository carries
// its members and whose remote is a web address, leave_refusal's sentence as
// AppError Other. AppError Database: a failed read must not pass for a space
// the repository manages.
bool check_leave_allowed(db::Connection& conn, std::string_view space_id, std::string_view person, bool web_remote);

}  // namespace zelt::team
