/*
 * Answers a search of one space with a query vector from the caller. The NodeVectors mutex is held
 * from the first catch-up until the hits are built, so searches and similar-node rankings run one
 * after another. Ranking yields rowids and scores, and the hit's texts are read afterwards by
 * rowid.
 */
#include "ai/knowledge/vector_search.h"

#include "ai/knowledge/node_rows.h"
#include "ai/knowledge/node_vectors.h"
#include "core/core.h"
#include "core/embedding_cosine.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kHitColumns =
    "SELECT id, title, content, node_type, document_id, ontology_node_id, source_section\n"
    "  FROM kb_nodes WHERE rowid = ?1";

}  // namespace

Json SearchHit::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["title"] = title;
  out["content"] = content;
  out["node_type"] = node_type;
  out["document_id"] = document_id ? Json(*document_id) : Json(nullptr);
  out["ontology_node_id"] = ontology_node_id ? Json(*ontology_node_id) : Json(nullptr);
  out["source_section"] = source_section ? Json(*source_section) : Json(nullptr);
  out["score"] = score_json(score);
  return out;
}

std::optional<double> search_score(std::span<const float> query, std::string_view stored) {
  // Another length leaves the row out here, whereas similarity_score gives it 0.
  if (!same_dimensions(query, stored)) return std::nullopt;
  const CosineSums sums = cosine_sums(query, stored);
  const double denominator = sums.denominator();
  if (denominator == 0) return std::nullopt;
  const double score = sums.dot / denominator;
  // Opposite and unrelated directions are dropped. A NaN fails both this comparison and the next,
  // so it is returned as it is and ranks_before puts it last.
  if (score <= 0) return std::nullopt;
  return score > 1 ? 1.0 : score;
}

std::vector<SearchHit> search_nodes_by_vector(Core& core, std::span<const float> query, std::string_view org_id,
                                              std::uint64_t limit) {
  auto& vectors = core.state<NodeVectors>();
  std::lock_guard lock(vectors.mutex());
  return answer_ranked_nodes<SearchHit>(
      core.database(), vectors, [&] { return vectors.rank_for_search(query, org_id, limit); }, kHitColumns,
      [](db::Statement& row, double score) {
        // The fields are filled by position, so their order in SearchHit, the column numbers here
        // and kHitColumns must change together.
        return SearchHit{row.required_text(0), row.required_text(1), row.required_text(2),
                         row.required_text(3), row.nullable_text(4), row.nullable_text(5),
                         row.nullable_text(6), score};
      });
}

}  // namespace zelt::ai
