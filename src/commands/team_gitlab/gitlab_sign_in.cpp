/*
 * Hands sign-in and account questions for a GitLab server to the team functions, with Sync as the
 * need when the caller gives none, and answers the result as JSON.
 */
#include "commands/team_gitlab/gitlab_sign_in.h"

namespace zelt::commands {

Json git_sync_gitlab_sign_in(CallContext& ctx) {
  auto args = ctx.args<SignInArgs>();
  return team::gitlab_sign_in(ctx.core(), args.host, args.token, args.need.value_or(team::SignInNeed::Sync),
                              args.remote)
      .to_json();
}

Json git_sync_gitlab_account(CallContext& ctx) {
  auto args = ctx.args<AccountArgs>();
  return team::gitlab_account(ctx.core(), args.host, args.need.value_or(team::SignInNeed::Sync)).to_json();
}

}  // namespace zelt::commands
