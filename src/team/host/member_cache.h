#pragma once
// What this computer keeps of the host's answer about a team space: the
// project's member list, and per signed-in account its login and role, with
// the space's own member row following what the host says. Helpers on the
// one connection: the caller holds the database guard.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/seams.h"
#include "git_sync/run/host_members_report.h"
#include "git_sync/host/host_failure.h"
#include "team/host/host_members.h"

namespace zelt::team {

// The host is asked again once its last answer is this old.
inline constexpr std::int64_t kHostMembersFreshMillis = 300'000;

// The report's form is the sync run's, which carries it.
using git_sync::HostMembersReport;
using git_sync::host_members_report_json;

// Whether the later of the space's host_members_at and, when a user is given,
// that user's checked_at lies less than five minutes before the clock's now (a
// stamp in the future counts as fresh). False when a given user has no
// checked_at, or when no stamp reads. Never fails.
bool host_members_are_fresh(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                            std::optional<std::string_view> user_id);

// Stores a listing in one transaction, the time read once: a list replaces the
// cached people; NoAccess only marks the list stale; any other failure writes
// nothing and throws AppError Other "The host did not list the team: {}". Then,
// unless the user left the space by themselves, the user's answer and member
// row follow the host. Database errors roll everything back and are thrown.
HostMembersReport store_host_member_listing(db::Connection& conn, const platform::Clock& clock,
                                            std::string_view space_id, std::optional<std::string_view> user_id,
                                            std::string_view my_login, std::optional<git_sync::HostRole> my_role,
                                            const std::variant<std::vector<HostMember>, git_sync::HostCheckFailure>& members);

// The host no longer lists the user: an active member row becomes 'removed'
// (a missing one is inserted so), and the user's cached role is cleared. Runs
// inside the caller's transaction; throws the first database error.
void mark_member_removed(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                         std::string_view user_id);

}  // namespace zelt::team
