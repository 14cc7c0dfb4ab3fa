/*
 * Finds nodes without an embedding row, builds the text to embed for each, and stores the finished
 * vectors. The caller selects a batch, embeds its texts and passes nodes and vectors on in the
 * same order, since they are paired by index.
 */
#include "ai/knowledge/embedding_backfill.h"

#include <algorithm>

#include <fmt/format.h>

namespace zelt::ai {

namespace {

// The left join leaves e.id NULL just where a node has no embedding. SQLite's substr counts
// characters from 1 on a text value.
constexpr std::string_view kSelect =
    "SELECT n.id, n.title, substr(n.content, 1, ?1)\n"
    "  FROM kb_nodes n\n"
    "  LEFT JOIN kb_embeddings e ON e.node_id = n.id\n"
    " WHERE e.id IS NULL\n"
    " LIMIT ?2";

// A row that breaks a uniqueness constraint is skipped without an error. The new id is 16 random
// bytes as 32 lower-case hex digits.
constexpr std::string_view kInsert =
    "INSERT OR IGNORE INTO kb_embeddings (id, node_id, embedding, chunk_text, chunk_index, model, created_at)\n"
    "VALUES (lower(hex(randomblob(16))), ?1, ?2, ?3, 0, ?4, datetime('now'))";

constexpr std::string_view kCount =
    "SELECT COUNT(*)\n"
    "  FROM kb_nodes n\n"
    "  LEFT JOIN kb_embeddings e ON e.node_id = n.id\n"
    " WHERE e.id IS NULL";

}  // namespace

std::uint64_t backfill_batch_size(std::optional<std::uint64_t> limit) {
  // A limit of 1000 gives 256, 10 stays 10, and 0 stays 0, which selects no nodes.
  return limit ? std::min(*limit, kBackfillMaxBatch) : kBackfillDefaultBatch;
}

std::vector<BackfillNode> select_nodes_without_embedding(db::Connection& conn, std::uint64_t batch) {
  auto select = conn.prepare_cached(kSelect);
  select.bind(1, db::Value(static_cast<long long>(kBackfillExcerptChars)));
  select.bind(2, db::Value(static_cast<long long>(batch)));
  std::vector<BackfillNode> nodes;
  while (select.step())
    nodes.push_back({select.required_text(0), fmt::format("{}\n{}", select.required_text(1), select.required_text(2))});
  return nodes;
}

std::uint64_t store_node_embeddings(db::Connection& conn, const std::vector<BackfillNode>& nodes,
                                    const std::vector<EmbeddingVector>& vectors) {
  // With lists of unequal length the surplus nodes or vectors are left out.
  const std::size_t count = std::min(nodes.size(), vectors.size());
  db::Transaction tx(conn);
  {
    auto insert = conn.prepare_cached(kInsert);
    for (std::size_t i = 0; i < count; ++i) {
      // A stepped statement must be reset before SQLite accepts new bindings.
      insert.reset();
      insert.bind(1, db::Value(nodes[i].id));
      insert.bind(2, db::Value(db::Blob{encode_embedding(vectors[i])}));
      insert.bind(3, db::Value(nodes[i].text));
      insert.bind(4, db::Value(kKnowledgeEmbeddingModel));
      while (insert.step()) {
      }
    }
  }
  tx.commit();
  // Counts rows handed to the insert, including those it ignored.
  return count;
}

std::uint64_t count_nodes_without_embedding(db::Connection& conn) {
  auto count = conn.prepare_cached(kCount);
  count.step();
  return static_cast<std::uint64_t>(count.integer(0));
}

}  // namespace zelt::ai
