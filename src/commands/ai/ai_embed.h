#pragma once
// The page's own embeddings: its texts through the local engine.
#include <string>
#include <vector>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct AiEmbedArgs {
  std::vector<std::string> texts;
  ZELT_RECORD(AiEmbedArgs, ZELT_FIELD(texts))
};

namespace commands {

// {"embeddings": [[384 numbers], ...]}, one per text in order.
Json ai_embed(CallContext& ctx);

}  // namespace commands

}  // namespace zelt
