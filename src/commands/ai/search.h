#pragma once
// The approved nodes of a space found by a query vector.
#include "dispatch/call_context.h"

namespace zelt::commands {

// An array of hits, best first.
Json vector_search(CallContext& ctx);

}  // namespace zelt::commands
