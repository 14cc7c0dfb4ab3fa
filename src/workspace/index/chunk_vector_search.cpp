#include "workspace/index/chunk_vector_search.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace zelt::workspace {

namespace {

float float_at(const unsigned char* bytes) {
  const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                             std::uint32_t{bytes[3]} << 24;
  return std::bit_cast<float>(bits);
}

double sum_of_squares(std::span<const float> values) {
  double sum = 0;
  for (const float v : values) sum += static_cast<double>(v) * static_cast<double>(v);
  return sum;
}

}  // namespace

std::optional<double> blob_cosine(std::span<const float> query, double query_squares, const unsigned char* blob,
                                  std::size_t bytes) {
  if (bytes % 4 != 0 || query.empty() || bytes / 4 != query.size()) return std::nullopt;
  double dot = 0;
  double row_squares = 0;
  for (std::size_t i = 0; i < query.size(); ++i) {
    const double value = float_at(blob + i * 4);
    dot += static_cast<double>(query[i]) * value;
    row_squares += value * value;
  }
  if (query_squares == 0 || row_squares == 0) return std::nullopt;
  return dot / (std::sqrt(row_squares) * std::sqrt(query_squares));
}

std::vector<MeaningHit> vector_search_chunks(db::Connection& conn, std::string_view org_id,
                                             std::span<const float> query, std::uint64_t pool) {
  const double query_squares = sum_of_squares(query);
  std::vector<MeaningHit> kept;
  auto rows =
      conn.prepare_cached("SELECT id, embedding FROM workspace_chunks WHERE org_id = ?1 AND embedding IS NOT NULL");
  rows.bind(1, db::Value(org_id));
  while (rows.step()) {
    sqlite3_stmt* raw = rows.raw();
    const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(raw, 1));
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(raw, 1));
    const auto cosine = blob_cosine(query, query_squares, blob, bytes);
    // A NaN (from a non-finite value) fails this test too, so the sort below sees none.
    if (cosine && *cosine >= kMinChunkCosine) kept.push_back(MeaningHit{rows.text(0), *cosine});
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const MeaningHit& a, const MeaningHit& b) { return a.cosine > b.cosine; });
  if (kept.size() > pool) kept.resize(static_cast<std::size_t>(pool));
  return kept;
}

}  // namespace zelt::workspace
