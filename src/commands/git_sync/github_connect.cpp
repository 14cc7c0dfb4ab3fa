/*
 * Connects a space to a GitHub repository by name, or links it again. Connecting shapes its answer
 * with first_sync_result_json, while relinking returns what relink_github_space gives, unchanged.
 */
#include "commands/git_sync/github_connect.h"

#include "commands/team/org_only_args.h"
#include "git_sync/connect/github_connect.h"

namespace zelt::commands {

Json git_sync_github_connect(CallContext& ctx) {
  auto args = ctx.args<GithubConnectArgs>();
  const auto result = git_sync::connect_github_space(
      ctx.core(), {.org_id = args.org_id, .repo_name = args.repo_name, .join = args.join});
  return git_sync::first_sync_result_json(result);
}

Json git_sync_github_relink(CallContext& ctx) {
  auto args = ctx.args<OrgOnlyArgs>();
  return git_sync::relink_github_space(ctx.core(), args.org_id);
}

}  // namespace zelt::commands
