#pragma once
// Consolidating the knowledge base: the nodes most like a node, which the page
// offers for merging, and the merge of one node into another.
#include "dispatch/call_context.h"

namespace zelt::commands {

// An array of similar nodes, best first.
Json similar_nodes(CallContext& ctx);
// {"merged", "reason"}: a refusal is an answer, not an error.
Json merge_kb_nodes(CallContext& ctx);

}  // namespace zelt::commands
