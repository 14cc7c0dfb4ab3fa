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

// The best `limit` other nodes, neither archived nor merged, whose score is at
// least `min_score`, under the caller's guard (one scan, then the answered
// rows' columns in the same read transaction).
std::vector<SimilarNode> rank_similar_nodes(db::Connection& conn, std::string_view node_id,
                                            std::span<const float> query, double min_score, std::uint64_t limit);

}  // namespace zelt::ai
