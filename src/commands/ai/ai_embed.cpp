/*
 * Hands the page's texts to the engine in one call and turns the vectors into JSON arrays, in the
 * order they come back.
 */
#include "commands/ai/ai_embed.h"

#include <string>
#include <vector>

#include "core/embedder.h"

namespace zelt {

namespace commands {

Json ai_embed(CallContext& ctx) {
  const auto args = ctx.args<AiEmbedArgs>();
  Json embeddings = Json::array();
  for (const auto& vector : embed_texts(ctx.core(), args.texts)) embeddings.push_back(embedding_to_json(vector));
  return Json{{"embeddings", std::move(embeddings)}};
}

}  // namespace commands

}  // namespace zelt
