/*
 * Passes the GitHub people commands on to the team functions and turns their results into JSON. An
 * error thrown there is not caught here, so a null answer from removing access or accepting an
 * invitation means that the call came back without one.
 */
#include "commands/team_github/github_people.h"

#include "team/github/github_people.h"
#include "team/github/my_invitations.h"

namespace zelt::commands {

Json git_sync_github_invite(CallContext& ctx) {
  auto args = ctx.args<PersonArgs>();
  return team::invite_github_account(ctx.core(), args.org_id, args.login).to_json();
}

Json git_sync_github_invitations_sent(CallContext& ctx) {
  auto args = ctx.args<OrgOnlyArgs>();
  Json out = Json::array();
  for (const auto& invitation : team::github_invitations_sent(ctx.core(), args.org_id))
    out.push_back(team::sent_invitation_json(invitation));
  return out;
}

Json git_sync_github_remove_access(CallContext& ctx) {
  auto args = ctx.args<PersonArgs>();
  team::take_back_github_access(ctx.core(), args.org_id, args.login);
  return nullptr;
}

// Takes no arguments: received invitations belong to the account and not to a space, which is why
// accepting one needs only its id.
Json git_sync_github_my_invitations(CallContext& ctx) {
  Json out = Json::array();
  for (const auto& invitation : team::list_my_invitations(ctx.core())) out.push_back(invitation.to_json());
  return out;
}

Json git_sync_github_accept_invitation(CallContext& ctx) {
  auto args = ctx.args<AcceptArgs>();
  team::accept_my_invitation(ctx.core(), args.id);
  return nullptr;
}

}  // namespace zelt::commands
