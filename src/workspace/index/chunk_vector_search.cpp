/*
 * Scores stored embeddings against a query by cosine, either one BLOB at a time or a whole space
 * through the core's shared ChunkVectors copy.
 */
#include "workspace/index/chunk_vector_search.h"

#include <mutex>

#include "core/core.h"
#include "core/embedding_cosine.h"
#include "workspace/index/chunk_vectors.h"

namespace zelt::workspace {

std::optional<double> blob_cosine(std::span<const float> query, std::string_view stored) {
  if (query.empty() || !same_dimensions(query, stored)) return std::nullopt;
  const CosineSums sums = cosine_sums(query, stored);
  // A zero vector has no direction, so its cosine would be a division by zero.
  if (sums.query_squares == 0 || sums.stored_squares == 0) return std::nullopt;
  return sums.cosine();
}

std::vector<MeaningHit> vector_search_chunks(Core& core, std::string_view org_id, const EmbeddingVector& query,
                                             std::uint64_t pool) {
  auto& vectors = core.state<ChunkVectors>();
  // Held across both calls, so no other search changes the copy between its update and the
  // ranking.
  std::lock_guard lock(vectors.mutex());
  vectors.catch_up(core.database());
  return vectors.rank(org_id, query, pool);
}

}  // namespace zelt::workspace
