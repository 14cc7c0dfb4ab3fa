/*
 * Passes the space's id and the mode text to answer_join_choice as they came and returns the
 * first-sync result as JSON.
 */
#include "commands/git_sync/join_choice.h"

#include "commands/git_sync/sync_args.h"
#include "git_sync/join_choice/join_choice.h"

namespace zelt::commands {

Json git_sync_join(CallContext& ctx) {
  auto args = ctx.args<JoinArgs>();
  return git_sync::first_sync_result_json(git_sync::answer_join_choice(ctx.core(), args.org_id, args.mode));
}

}  // namespace zelt::commands
