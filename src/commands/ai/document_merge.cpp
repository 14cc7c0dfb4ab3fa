/*
 * Answers three page calls about copies of a document: which exist, what a merge would do, and the
 * merge itself. The two reading calls hold the database guard until their JSON is built, while the
 * merge takes no guard here and hands the whole database to blocking work.
 */
#include "commands/ai/document_merge.h"

#include "ai/consolidation/document_merge_apply.h"
#include "ai/consolidation/document_merge_plan.h"
#include "sync/space/duplicate_documents.h"
#include "commands/ai/merge_args.h"
#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"

namespace zelt::commands {

Json kb_duplicates(CallContext& ctx) {
  const auto args = ctx.args<SpaceArgs>();
  db::DatabaseGuard guard(ctx.core().database());
  Json out = Json::array();
  for (const auto& group : sync::list_duplicate_groups(guard.conn(), args.org_id)) out.push_back(group.to_json());
  return out;
}

Json kb_merge_plan(CallContext& ctx) {
  const auto args = ctx.args<MergeArgs>();
  db::DatabaseGuard guard(ctx.core().database());
  return ai::plan_document_merge(guard.conn(), args.org_id, args.keep, args.drop).to_json();
}

Json kb_merge_apply(CallContext& ctx) {
  const auto args = ctx.args<MergeArgs>();
  Core& core = ctx.core();
  // Resolved before the work starts, so a failure here ends the call with nothing merged.
  const auto data_dir = resolve_app_data_dir(core);
  return run_blocking_work(core, "Merge task failed", [&] {
           return ai::apply_document_merge(core.database(), args.org_id, args.keep, args.drop, data_dir);
         }).to_json();
}

}  // namespace zelt::commands
