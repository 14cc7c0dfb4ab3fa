#pragma once
// The cosine between a query vector and a stored vector in its BLOB form, read
// in place. Every ranking by meaning sums the same way: in 64-bit floating
// point from the 32-bit values, in dimension order, each term a multiplication
// followed by an addition (never fused), so every build ranks alike.
#include <cstddef>
#include <span>
#include <string_view>

namespace zelt {

struct CosineSums {
  double dot = 0;             // Σ q[i]·e[i]
  double query_squares = 0;   // Σ q[i]²
  double stored_squares = 0;  // Σ e[i]²

  // √(Σe²) × √(Σq²), in that order.
  double denominator() const;
  // The dot product over the denominator; the caller decides what a zero
  // denominator means.
  double cosine() const { return dot / denominator(); }
};

// Whether a BLOB holds exactly as many 4-byte values as the query.
inline bool same_dimensions(std::span<const float> query, std::string_view stored) {
  return stored.size() % 4 == 0 && stored.size() / 4 == query.size();
}

// The sums of a query against a stored BLOB of exactly query.size() * 4 bytes
// (little-endian floats in dimension order; see same_dimensions).
CosineSums cosine_sums(std::span<const float> query, std::string_view stored);

// Σ e[i]² of a vector already decoded, summed as cosine_sums sums it.
double stored_squares(std::span<const float> values);

// The lanes of an interleaved block: value d of vector j sits at [d * 8 + j].
inline constexpr std::size_t kInterleavedLanes = 8;

// Σ q[i]·e[i] of the query (widened to doubles once) with each of the 8
// vectors of an interleaved block of `dims` values each, every sum taken in
// dimension order as cosine_sums takes it, so each equals that vector's `dot`.
void interleaved_dots(const double* query, const float* block, std::size_t dims, double out[kInterleavedLanes]);

}  // namespace zelt
