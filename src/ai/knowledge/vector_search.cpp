#include "ai/knowledge/vector_search.h"

#include "ai/knowledge/node_rows.h"
#include "ai/knowledge/scored_scan.h"
#include "core/embedding_cosine.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kApprovedEmbeddingScan =
    "SELECT kb_nodes.rowid, typeof(kb_nodes.id), typeof(kb_nodes.title), typeof(kb_nodes.content),\n"
    "       typeof(kb_nodes.node_type), typeof(kb_nodes.document_id), typeof(kb_nodes.ontology_node_id),\n"
    "       typeof(kb_nodes.source_section), kb_embeddings.embedding\n"
    "  FROM kb_embeddings\n"
    "  JOIN kb_nodes ON kb_embeddings.node_id = kb_nodes.id\n"
    " WHERE kb_nodes.status = 'approved' AND kb_nodes.org_id = ?1";

constexpr std::string_view kHitColumns =
    "SELECT id, title, content, node_type, document_id, ontology_node_id, source_section\n"
    "  FROM kb_nodes WHERE rowid = ?1";

constexpr AnswerColumn kHitAnswerColumns[] = {
    {0, "id", false},        {1, "title", false},           {2, "content", false},        {3, "node_type", false},
    {4, "document_id", true}, {5, "ontology_node_id", true}, {6, "source_section", true},
};
constexpr AnswerColumn kHitEmbedding{7, "embedding", false};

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
  if (!same_dimensions(query, stored)) return std::nullopt;
  const CosineSums sums = cosine_sums(query, stored);
  const double denominator = sums.denominator();
  if (denominator == 0) return std::nullopt;
  const double score = sums.dot / denominator;
  if (score <= 0) return std::nullopt;
  return score > 1 ? 1.0 : score;
}

std::vector<SearchHit> search_nodes_by_vector(db::Connection& conn, std::span<const float> query,
                                              std::string_view org_id, std::uint64_t limit) {
  db::Transaction read(conn);
  std::vector<SearchHit> hits;
  {
    auto scan = conn.prepare_cached(kApprovedEmbeddingScan);
    scan.bind(1, db::Value(org_id));
    auto ranked = scan_scored_rows(scan, kHitAnswerColumns, kHitEmbedding,
                                   [&](std::string_view stored) { return search_score(query, stored); });
    rank_best_first(ranked, limit);
    hits.reserve(ranked.size());
    auto row = conn.prepare_cached(kHitColumns);
    for (const auto& scored : ranked) {
      read_node_row(row, scored.rowid);
      hits.push_back(SearchHit{row.required_text(0), row.required_text(1), row.required_text(2),
                               row.required_text(3), row.nullable_text(4), row.nullable_text(5),
                               row.nullable_text(6), scored.score});
    }
  }
  read.commit();
  return hits;
}

}  // namespace zelt::ai
