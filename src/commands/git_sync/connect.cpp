/*
 * Passes the decoded form to connect_space and shapes its result with first_sync_result_json, as
 * the GitHub connection does; errors pass through uncaught.
 */
#include "commands/git_sync/connect.h"

#include "commands/git_sync/connect_args.h"
#include "git_sync/connect/connect_space.h"

namespace zelt::commands {

Json git_sync_connect(CallContext& ctx) {
  auto args = ctx.args<ConnectArgs>();
  const auto result = git_sync::connect_space(
      ctx.core(), {.org_id = args.org_id, .config = args.config, .token = args.token, .join = args.join});
  return git_sync::first_sync_result_json(result);
}

}  // namespace zelt::commands
