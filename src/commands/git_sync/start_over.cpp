/*
 * Decodes the space's id, runs start_over_space and returns its report in the same JSON form as a
 * sync run.
 */
#include "commands/git_sync/start_over.h"

#include "commands/team/org_only_args.h"
#include "git_sync/start_over/start_over.h"

namespace zelt::commands {

Json git_sync_start_over(CallContext& ctx) {
  auto args = ctx.args<OrgOnlyArgs>();
  return git_sync::run_report_declared_json(git_sync::start_over_space(ctx.core(), args.org_id));
}

}  // namespace zelt::commands
