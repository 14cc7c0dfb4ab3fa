/*
 * Runs the membership step from a sync request to a stored report. Cheap reasons to skip come
 * first, then the freshness check, then the host, then the store. The database is taken twice for
 * short moments, so the requests in between do not hold it up.
 */
#include "team/host/members_refresh.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "git_sync/log_target.h"
#include "team/host/access_lost.h"
#include "team/host/host_members.h"
#include "git_sync/host/host_target.h"

namespace zelt::team {

namespace {

// The view points into the request, which must outlive it.
std::optional<std::string_view> user_of(const HostMembersRequest& request) {
  if (!request.user_id) return std::nullopt;
  return std::string_view(*request.user_id);
}

}  // namespace

std::optional<HostMembersReport> refresh_host_members(Core& core, const HostMembersRequest& request) {
  if (!request.team) return std::nullopt;
  const auto target = git_sync::team_host_target(request.remote, request.host_kind, core.config().hosts);
  if (!target || !request.token) return std::nullopt;
  const auto user = user_of(request);

  const bool fresh = db::with_database(core.database(), [&](db::Connection& conn) {
    return host_members_are_fresh(conn, core.clock(), request.space_id, user);
  });
  if (fresh) return std::nullopt;

  auto answer = list_host_members(core, *target, *request.token);
  if (const auto* text = std::get_if<std::string>(&answer)) {
    core.log().warn(git_sync::kGitSyncLogTarget, "[sync] the host did not answer about members: {}", *text);
    return std::nullopt;
  }
  const HostMemberListing& listing = std::get<HostMemberListing>(answer);
  if (const auto* failure = std::get_if<git_sync::HostCheckFailure>(&listing.members)) {
    // These failures say nothing about the membership, so the cache stays untouched and the sync
    // goes on. NoAccess passes through, because the store records it by marking the list stale.
    if (failure->kind == git_sync::HostCheckFailure::Kind::Unreachable || failure->kind == git_sync::HostCheckFailure::Kind::Other) {
      core.log().warn(git_sync::kGitSyncLogTarget, "[sync] the host did not list the team: {}",
                      git_sync::host_failure_diagnostic(*failure));
      return std::nullopt;
    }
  }

  HostMembersReport report = db::with_database(core.database(), [&](db::Connection& conn) {
    return store_host_member_listing(conn, core.clock(), request.space_id, user, listing.my_login, listing.my_role,
                                     listing.members);
  });
  // Checked after the store has committed, so the removed member row stays even though this error
  // ends the step.
  if (!listing.my_role)
    throw AppError::other(fmt::format("{} ({} on {}). Ask your administrator for access to it.", kNoLongerListedText,
                                      git_sync::host_project_label(*target), git_sync::host_display_name(*target)));
  return report;
}

}  // namespace zelt::team
