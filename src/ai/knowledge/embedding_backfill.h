#pragma once
// The steps of filling in knowledge nodes' missing embeddings one batch at a
// time. Each takes the caller's connection; the command holds the guard for
// each step apart and never while the texts are embedded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/embedding_vector.h"

namespace zelt::ai {

inline constexpr std::uint64_t kBackfillDefaultBatch = 64;
inline constexpr std::uint64_t kBackfillMaxBatch = 256;
// Characters (not bytes) of a node's content that go into its text.
inline constexpr std::int64_t kBackfillExcerptChars = 1500;
// The label every stored knowledge-node vector carries.
inline constexpr std::string_view kKnowledgeEmbeddingModel = "all-minilm-l6-v2";

struct BackfillNode {
  std::string id;
  std::string text;  // the title, a line feed, then the content's excerpt
};

// `limit` cut to the largest batch; 64 without one.
std::uint64_t backfill_batch_size(std::optional<std::uint64_t> limit);

// Up to `batch` nodes of any space and status that have no embedding, in the
// database's order.
std::vector<BackfillNode> select_nodes_without_embedding(db::Connection& conn, std::uint64_t batch);

// One row per node in one transaction, vector i for node i; a node that has
// gained a row meanwhile keeps it. Gives the number handed over; any failure
// rolls the whole batch back.
std::uint64_t store_node_embeddings(db::Connection& conn, const std::vector<BackfillNode>& nodes,
                                    const std::vector<EmbeddingVector>& vectors);

std::uint64_t count_nodes_without_embedding(db::Connection& conn);

}  // namespace zelt::ai
