#pragma once
// The cosine between a query vector and a stored vector in its BLOB form, read
// in place. Every ranking by meaning sums the same way: in 64-bit floating
// point from the 32-bit values, in dimension order, each term a multiplication
// followed by an addition (never fused), so every build ranks alike.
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

}  // namespace zelt
