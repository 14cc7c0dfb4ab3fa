/*
 * Passes the GitLab project commands on to the team functions and answers their results as JSON,
 * letting errors through to the caller.
 */
#include "commands/team_gitlab/gitlab_people.h"

#include "team/gitlab/gitlab_connect.h"
#include "team/gitlab/gitlab_invitations.h"
#include "team/gitlab/gitlab_invite.h"

namespace zelt::commands {

Json git_sync_gitlab_connect(CallContext& ctx) {
  auto args = ctx.args<GitlabConnectArgs>();
  // The fields are set by name, since four texts in a row could be swapped without the compiler
  // noticing.
  const auto result = team::connect_space_to_gitlab(
      ctx.core(), {.org_id = args.org_id, .host = args.host, .group = args.group, .join = args.join});
  return git_sync::first_sync_result_json(result);
}

Json git_sync_gitlab_invite(CallContext& ctx) {
  auto args = ctx.args<InviteArgs>();
  return team::invite_on_gitlab(ctx.core(), args.org_id, args.who).to_json();
}

Json git_sync_gitlab_invitations_sent(CallContext& ctx) {
  auto args = ctx.args<OrgOnlyArgs>();
  Json out = Json::array();
  for (const auto& invitation : team::gitlab_invitations_sent(ctx.core(), args.org_id))
    out.push_back(invitation.to_json());
  return out;
}

}  // namespace zelt::commands
