#pragma once
// The approved nodes of one space ranked by the cosine of their stored
// embeddings to a query vector the page supplies.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::ai {

inline constexpr std::uint64_t kVectorSearchDefaultLimit = 20;

struct SearchHit {
  std::string id;
  std::string title;
  std::string content;
  std::string node_type;
  std::optional<std::string> document_id;
  std::optional<std::string> ontology_node_id;
  std::optional<std::string> source_section;
  double score = 0;
  Json to_json() const;
};

// The score of one stored vector, or none to leave it out: a length that is
// not whole values or not the query's, a zero denominator, or a cosine ≤ 0;
// a cosine above 1 (rounding) counts as 1.
std::optional<double> search_score(std::span<const float> query, std::string_view stored);

// The best `limit` hits: the vectors scored from the core's copy of them (see
// NodeVectors) without the guard, then only the answered hits' columns read.
std::vector<SearchHit> search_nodes_by_vector(Core& core, std::span<const float> query, std::string_view org_id,
                                              std::uint64_t limit);

}  // namespace zelt::ai
