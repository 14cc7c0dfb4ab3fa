/*
 * Hands the address, the optional token and the display name to join_team_space and returns the
 * joined space as JSON.
 */
#include "commands/git_sync/join_space.h"

#include "git_sync/join/join_space.h"

namespace zelt::commands {

Json git_sync_join_space(CallContext& ctx) {
  auto args = ctx.args<JoinSpaceArgs>();
  const auto joined = git_sync::join_team_space(
      ctx.core(), {.remote = args.remote, .token = args.token, .display_name = args.display_name});
  return git_sync::joined_space_json(joined);
}

}  // namespace zelt::commands
