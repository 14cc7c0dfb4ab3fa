/*
 * Unwraps the query's numbers into plain floats, searches one space with them and returns the hits
 * as JSON in the order the search gave.
 */
#include "commands/ai/search.h"

#include "ai/knowledge/vector_search.h"
#include "commands/ai/knowledge_args.h"

namespace zelt::commands {

Json vector_search(CallContext& ctx) {
  const auto args = ctx.args<VectorSearchArgs>();
  Json out = Json::array();
  // With no vector there is nothing to compare, so the search is not started.
  if (args.query_embedding.empty()) return out;
  std::vector<float> query;
  query.reserve(args.query_embedding.size());
  for (const auto& v : args.query_embedding) query.push_back(v.value);
  for (const auto& hit :
       ai::search_nodes_by_vector(ctx.core(), query, args.org_id, args.limit.value_or(ai::kVectorSearchDefaultLimit)))
    out.push_back(hit.to_json());
  return out;
}

}  // namespace zelt::commands
