/*
 * Works on one accumulator: masked sums become a mean, and the mean is scaled to unit length, each
 * division skipped when its divisor would be zero.
 */
#include "ai/pooling.h"

#include <cmath>

namespace zelt::ai {

EmbeddingVector pool_and_normalize(std::span<const float> output, std::span<const std::int64_t> mask) {
  EmbeddingVector sums{};
  float mask_sum = 0.0f;
  for (std::size_t t = 0; t < mask.size(); ++t) {
    const float m = static_cast<float>(mask[t]);
    mask_sum += m;
    // Rows lie end to end: with 384 dimensions, token 2 starts at index 768.
    const float* row = output.data() + t * kEmbeddingDimensions;
    for (std::size_t d = 0; d < kEmbeddingDimensions; ++d) {
      const float product = row[d] * m;
      sums[d] += product;
    }
  }
  if (mask_sum > 0.0f)
    for (float& v : sums) v /= mask_sum;
  float squared = 0.0f;
  for (float v : sums) {
    const float square = v * v;
    squared += square;
  }
  if (squared > 0.0f) {
    const float length = std::sqrt(squared);
    for (float& v : sums) v /= length;
  }
  return sums;
}

}  // namespace zelt::ai
