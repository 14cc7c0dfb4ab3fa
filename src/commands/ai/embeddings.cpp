/*
 * Fills in missing embeddings in three steps: a batch of nodes is read under the database guard,
 * their texts are embedded with the guard released, and the guard is taken again to store the
 * vectors. The answer pairs the stored count with the number still lacking one, so the page can
 * tell whether to ask for another batch.
 */
#include "commands/ai/embeddings.h"

#include "ai/knowledge/embedding_backfill.h"
#include "commands/ai/knowledge_args.h"
#include "core/db/slot.h"
#include "core/embedder.h"

namespace zelt::commands {

namespace {

Json backfill_result(std::uint64_t embedded, std::uint64_t remaining) {
  Json out = Json::object();
  out["embedded"] = embedded;
  out["remaining"] = remaining;
  return out;
}

std::uint64_t count_remaining(Core& core) {
  db::DatabaseGuard guard(core.database());
  return ai::count_nodes_without_embedding(guard.conn());
}

}  // namespace

Json embeddings_backfill(CallContext& ctx) {
  const auto args = ctx.args<EmbedBackfillArgs>();
  Core& core = ctx.core();
  const std::uint64_t batch = ai::backfill_batch_size(args.limit);
  // A batch of none still says how many nodes lack an embedding, without
  // loading the model.
  if (batch == 0) return backfill_result(0, count_remaining(core));

  // Declared outside the guarded block because the nodes are needed twice more: for their texts
  // and for storing.
  std::vector<ai::BackfillNode> nodes;
  {
    db::DatabaseGuard guard(core.database());
    nodes = ai::select_nodes_without_embedding(guard.conn(), batch);
  }
  if (nodes.empty()) return backfill_result(0, 0);

  std::vector<std::string> texts;
  texts.reserve(nodes.size());
  for (const auto& node : nodes) texts.push_back(node.text);
  // Embedding may take seconds: the guard is free meanwhile.
  const auto vectors = embed_texts(core, texts);

  std::uint64_t embedded = 0;
  {
    db::DatabaseGuard guard(core.database());
    embedded = ai::store_node_embeddings(guard.conn(), nodes, vectors);
  }
  // Counted afresh, so nodes added while the model was working are included.
  const std::uint64_t remaining = count_remaining(core);
  core.log().info(kEmbeddingsLogTarget, "[embeddings] backfilled {} nodes, {} remaining", embedded, remaining);
  return backfill_result(embedded, remaining);
}

}  // namespace zelt::commands
