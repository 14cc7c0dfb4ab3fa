#pragma once
// The page's own embeddings: its texts through the local engine.
#include "dispatch/call_context.h"

namespace zelt::commands {

// {"embeddings": [[384 numbers], ...]}, one per text in order.
Json ai_embed(CallContext& ctx);

}  // namespace zelt::commands
