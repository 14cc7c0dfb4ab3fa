#pragma once
// The meaning half of the fused search: every embedded chunk of one space
// scored against the query vector by cosine, with no vector index.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/embedding_vector.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

// Chunks closer than this take no part in the meaning list.
inline constexpr double kMinChunkCosine = 0.3;

struct MeaningHit {
  std::string id;
  double cosine = 0;
};

// At most `pool` chunks of cosine 0.3 or more, best first; equal cosines
// keep the database's row order. A BLOB that is no whole number of floats,
// one of another dimension than the query, and a zero vector are passed over.
// The chunks' vectors are scored from the core's copy of them (ChunkVectors),
// brought up to the database first in short holds of the guard; the scan
// itself holds no guard.
std::vector<MeaningHit> vector_search_chunks(Core& core, std::string_view org_id, const EmbeddingVector& query,
                                             std::uint64_t pool);

// The cosine of the query and one stored BLOB of little-endian floats, summed
// as every ranking by meaning sums; none when the BLOB is no whole number of
// floats, the dimensions differ or either vector is zero.
std::optional<double> blob_cosine(std::span<const float> query, std::string_view stored);

}  // namespace zelt::workspace
