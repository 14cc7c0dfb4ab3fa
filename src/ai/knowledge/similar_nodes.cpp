/*
 * Finds the nodes whose stored vectors lie closest in direction to one node's own. The node's
 * vector and rowid are read under one hold of the database guard, which ends before the
 * NodeVectors mutex is locked. The rowid then goes into the ranking so that the node is not
 * offered as similar to itself, and the decoded vector serves as the query.
 */
#include "ai/knowledge/similar_nodes.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "ai/knowledge/node_rows.h"
#include "ai/knowledge/node_vector_rows.h"
#include "ai/knowledge/node_vectors.h"
#include "core/core.h"
#include "core/embedding_cosine.h"
#include "core/embedding_vector.h"
#include "core/error.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kOwnEmbedding = "SELECT embedding FROM kb_embeddings WHERE node_id = ?1";

constexpr std::string_view kNodeColumns = "SELECT id, title, node_type, document_id FROM kb_nodes WHERE rowid = ?1";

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
  // The class is checked before blob() is called; an embedding stored as text gives the error
  // naming Text at index 0.
  if (!value.is_blob())
    throw AppError::database(
        fmt::format("Invalid column type {} at index: 0, name: embedding",
                    value.is_null() ? "Null" : value.is_text() ? "Text" : value.is_integer() ? "Integer" : "Real"),
        SQLITE_MISMATCH, SQLITE_MISMATCH);
  return value.blob().bytes;
}

std::optional<double> similarity_score(std::span<const float> query, std::string_view stored) {
  // A value takes four bytes: 10 bytes give no score at all, while 8 bytes are two whole values
  // and against a query of 384 score 0 below.
  if (stored.size() % 4 != 0) return std::nullopt;
  if (query.empty() || !same_dimensions(query, stored)) return 0.0;
  const CosineSums sums = cosine_sums(query, stored);
  const double denominator = sums.denominator();
  // A vector of zeros has no direction, and dividing by its length would give NaN; as 0 it still
  // counts when min_score is 0 or lower.
  if (denominator == 0) return 0.0;
  return sums.dot / denominator;
}

std::vector<SimilarNode> rank_similar_nodes(Core& core, std::string_view node_id, double min_score,
                                            std::uint64_t limit) {
  // The node's own vector first, in a hold of its own.
  std::optional<std::string> own;
  std::optional<std::int64_t> self;
  {
    // The block ends this hold early, so the guard is not kept while waiting for another ranking
    // to release the mutex.
    db::DatabaseGuard guard(core.database());
    own = read_node_embedding(guard.conn(), node_id);
    self = node_rowid_of(guard.conn(), node_id);
  }
  // An empty BLOB passes this test, since 0 is a multiple of 4, and goes on as a query without
  // values.
  if (!own || own->size() % 4 != 0) return {};
  const std::vector<float> query = decode_embedding(*own);

  auto& vectors = core.state<NodeVectors>();
  std::lock_guard lock(vectors.mutex());
  return answer_ranked_nodes<SimilarNode>(
      core.database(), vectors, [&] { return vectors.rank_similar(query, self, min_score, limit); }, kNodeColumns,
      [](db::Statement& row, double score) {
        return SimilarNode{row.required_text(0), row.required_text(1), row.required_text(2), row.nullable_text(3),
                           score};
      });
}

}  // namespace zelt::ai
