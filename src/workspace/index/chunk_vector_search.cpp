#include "workspace/index/chunk_vector_search.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/embedding_cosine.h"

namespace zelt::workspace {

std::optional<double> blob_cosine(std::span<const float> query, std::string_view stored) {
  if (query.empty() || !same_dimensions(query, stored)) return std::nullopt;
  const CosineSums sums = cosine_sums(query, stored);
  if (sums.query_squares == 0 || sums.stored_squares == 0) return std::nullopt;
  return sums.cosine();
}

std::vector<MeaningHit> vector_search_chunks(db::Connection& conn, std::string_view org_id,
                                             std::span<const float> query, std::uint64_t pool) {
  std::vector<MeaningHit> kept;
  auto rows =
      conn.prepare_cached("SELECT id, embedding FROM workspace_chunks WHERE org_id = ?1 AND embedding IS NOT NULL");
  rows.bind(1, db::Value(org_id));
  while (rows.step()) {
    sqlite3_stmt* raw = rows.raw();
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(raw, 1));
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(raw, 1));
    const auto cosine = blob_cosine(query, std::string_view(blob, bytes));
    // A NaN (from a non-finite value) fails this test too, so the sort below sees none.
    if (cosine && *cosine >= kMinChunkCosine) kept.push_back(MeaningHit{rows.text(0), *cosine});
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const MeaningHit& a, const MeaningHit& b) { return a.cosine > b.cosine; });
  if (kept.size() > pool) kept.resize(static_cast<std::size_t>(pool));
  return kept;
}

}  // namespace zelt::workspace
