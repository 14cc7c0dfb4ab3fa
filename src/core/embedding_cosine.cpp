#include "core/embedding_cosine.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelt {

namespace {

float stored_value(const char* bytes) {
  std::uint32_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes, 4);
  } else {
    for (int b = 0; b < 4; ++b) bits |= std::uint32_t{static_cast<unsigned char>(bytes[b])} << (8 * b);
  }
  return std::bit_cast<float>(bits);
}

}  // namespace

double CosineSums::denominator() const { return std::sqrt(stored_squares) * std::sqrt(query_squares); }

CosineSums cosine_sums(std::span<const float> query, std::string_view stored) {
  CosineSums sums;
  const char* bytes = stored.data();
  for (std::size_t i = 0; i < query.size(); ++i) {
    const double q = query[i];
    const double e = stored_value(bytes + i * 4);
    // Each product is rounded before it is added (this file is built without
    // contraction into fused multiply-adds).
    const double qe = q * e;
    const double qq = q * q;
    const double ee = e * e;
    sums.dot += qe;
    sums.query_squares += qq;
    sums.stored_squares += ee;
  }
  return sums;
}

double stored_squares(std::span<const float> values) {
  double sum = 0;
  for (const float v : values) {
    const double e = v;
    const double ee = e * e;
    sum += ee;
  }
  return sum;
}

// Built once more for AVX2 where the processor has it (picked when the program
// loads): four lanes to an instruction instead of two, each sum the same.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void interleaved_dots(const double* query, const float* block, std::size_t dims, double out[kInterleavedLanes]) {
  // One running sum per lane, each in dimension order: lanes are independent,
  // so the compiler may work them side by side without reordering any sum.
  double sums[kInterleavedLanes] = {};
  for (std::size_t d = 0; d < dims; ++d) {
    const double q = query[d];
    const float* row = block + d * kInterleavedLanes;
    for (std::size_t j = 0; j < kInterleavedLanes; ++j) {
      const double e = row[j];
      const double qe = q * e;
      sums[j] += qe;
    }
  }
  for (std::size_t j = 0; j < kInterleavedLanes; ++j) out[j] = sums[j];
}

}  // namespace zelt
