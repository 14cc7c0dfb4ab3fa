#pragma once
// The nodes most like one node, across every space: the candidates the page
// offers for merging.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::ai {

inline constexpr std::uint64_t kSimilarNodesDefaultLimit = 8;
inline constexpr std::uint64_t kSimilarNodesMaxLimit = 32;
inline constexpr double kSimilarNodesDefaultMinScore = 0.5;

struct SimilarNode {
  std::string id;
  std::string title;
  std::string node_type;
  std::optional<std::string> document_id;
  double score = 0;
  Json to_json() const;
};

// The node's stored embedding; none when it has no row.
std::optional<std::string> read_node_embedding(db::Connection& conn, std::string_view node_id);

// The score of one stored vector, or none to leave it out: a length that is not
// whole values; a query without values, another length or a zero denominator
// scores 0. No clamp.
std::optional<double> similarity_score(std::span<const float> query, std::string_view stored);

// The best `limit` other nodes, neither archived nor merged, whose score
// against the node's own stored vector is at least `min_score`: that vector
// read first, the candidates scored from the core's copy (see NodeVectors)
// without the guard, then only the answered nodes' columns read. A node
// without a stored vector, or one that is not whole values, has none.
std::vector<SimilarNode> rank_similar_nodes(Core& core, std::string_view node_id, double min_score,
                                            std::uint64_t limit);

}  // namespace zelt::ai
