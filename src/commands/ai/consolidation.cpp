/*
 * Ranks the nodes similar to a given one and merges a duplicate node into a canonical one. The ai
 * functions do the work; limits, defaults and locking are settled here.
 */
#include "commands/ai/consolidation.h"

#include <algorithm>

#include "ai/consolidation/node_merge.h"
#include "ai/knowledge/similar_nodes.h"
#include "commands/ai/knowledge_args.h"
#include "commands/ai/merge_args.h"
#include "core/db/slot.h"

namespace zelt::commands {

Json similar_nodes(CallContext& ctx) {
  const auto args = ctx.args<SimilarNodesArgs>();
  // A request above the maximum is cut down to it without an error; a missing limit takes the
  // default.
  const std::uint64_t limit = std::min(args.limit.value_or(ai::kSimilarNodesDefaultLimit), ai::kSimilarNodesMaxLimit);
  const double min_score = args.min_score.value_or(ai::kSimilarNodesDefaultMinScore);
  Json out = Json::array();
  for (const auto& node : ai::rank_similar_nodes(ctx.core(), args.node_id, min_score, limit))
    out.push_back(node.to_json());
  return out;
}

Json merge_kb_nodes(CallContext& ctx) {
  const auto args = ctx.args<MergeNodesArgs>();
  // Refused before the guard is taken, so a node paired with itself never holds the database.
  if (auto same = ai::refuse_same_node(args.canonical_id, args.duplicate_id)) return same->to_json();
  db::DatabaseGuard guard(ctx.core().database());
  return ai::merge_kb_nodes(guard.conn(), args.canonical_id, args.duplicate_id).to_json();
}

}  // namespace zelt::commands
