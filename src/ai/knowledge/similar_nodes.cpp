#include "ai/knowledge/similar_nodes.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "ai/knowledge/node_rows.h"
#include "ai/knowledge/scored_scan.h"
#include "core/embedding_cosine.h"
#include "core/error.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kOwnEmbedding = "SELECT embedding FROM kb_embeddings WHERE node_id = ?1";

constexpr std::string_view kScan =
    "SELECT n.rowid, typeof(n.id), typeof(n.title), typeof(n.node_type), typeof(n.document_id), e.embedding\n"
    "  FROM kb_embeddings e\n"
    "  JOIN kb_nodes n ON n.id = e.node_id\n"
    " WHERE n.id != ?1 AND n.status != 'archived' AND n.merged_into IS NULL";

constexpr std::string_view kNodeColumns = "SELECT id, title, node_type, document_id FROM kb_nodes WHERE rowid = ?1";

constexpr AnswerColumn kColumns[] = {
    {0, "id", false}, {1, "title", false}, {2, "node_type", false}, {3, "document_id", true}};
constexpr AnswerColumn kEmbedding{4, "embedding", false};

}  // namespace

Json SimilarNode::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["title"] = title;
  out["node_type"] = node_type;
  out["document_id"] = document_id ? Json(*document_id) : Json(nullptr);
  out["score"] = score_json(score);
  return out;
}

std::optional<std::string> read_node_embedding(db::Connection& conn, std::string_view node_id) {
  auto row = conn.prepare_cached(kOwnEmbedding);
  row.bind(1, db::Value(node_id));
  if (!row.step()) return std::nullopt;
  const db::Value value = row.value(0);
  if (!value.is_blob())
    throw AppError::database(
        fmt::format("Invalid column type {} at index: 0, name: embedding",
                    value.is_null() ? "Null" : value.is_text() ? "Text" : value.is_integer() ? "Integer" : "Real"),
        SQLITE_MISMATCH, SQLITE_MISMATCH);
  return value.blob().bytes;
}

std::optional<double> similarity_score(std::span<const float> query, std::string_view stored) {
  if (stored.size() % 4 != 0) return std::nullopt;
  if (query.empty() || !same_dimensions(query, stored)) return 0.0;
  const CosineSums sums = cosine_sums(query, stored);
  const double denominator = sums.denominator();
  if (denominator == 0) return 0.0;
  return sums.dot / denominator;
}

std::vector<SimilarNode> rank_similar_nodes(db::Connection& conn, std::string_view node_id,
                                            std::span<const float> query, double min_score, std::uint64_t limit) {
  db::Transaction read(conn);
  std::vector<SimilarNode> nodes;
  {
    auto scan = conn.prepare_cached(kScan);
    scan.bind(1, db::Value(node_id));
    auto ranked = scan_scored_rows(scan, kColumns, kEmbedding, [&](std::string_view stored) -> std::optional<double> {
      const auto score = similarity_score(query, stored);
      if (score && *score < min_score) return std::nullopt;
      return score;
    });
    rank_best_first(ranked, limit);
    nodes.reserve(ranked.size());
    auto row = conn.prepare_cached(kNodeColumns);
    for (const auto& scored : ranked) {
      read_node_row(row, scored.rowid);
      nodes.push_back(
          SimilarNode{row.required_text(0), row.required_text(1), row.required_text(2), row.nullable_text(3), scored.score});
    }
  }
  read.commit();
  return nodes;
}

}  // namespace zelt::ai
