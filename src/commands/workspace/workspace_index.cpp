/*
 * Bridges the index commands to the workspace index, turning call arguments into an update or a
 * search and its result into JSON.
 */
#include "commands/workspace/workspace_index.h"

#include "commands/workspace/workspace_index_records.h"
#include "workspace/index/fused_search.h"
#include "workspace/index/index_update.h"

namespace zelt::commands {

Json workspace_index_update(CallContext& ctx) {
  const auto args = ctx.args<IndexArgs>();
  // The optional list is passed on as it is, keeping absent distinct from empty.
  return workspace::update_workspace_index(ctx.core(), args.org_id, args.paths).to_json();
}

Json workspace_search(CallContext& ctx) {
  const auto args = ctx.args<WorkspaceSearchArgs>();
  return workspace::search_workspace(ctx.core(), args.org_id, args.query,
                                     workspace::search_page(args.limit, args.offset));
}

}  // namespace zelt::commands
