#pragma once
// The mask-weighted mean of a text's token vectors, divided by its length, all
// in 32-bit floats and in token and dimension order (built without fused
// multiply-add, so every machine gets the same bits).
#include <cstdint>
#include <span>

#include "core/embedding_vector.h"

namespace zelt::ai {

// `output` holds at least mask.size() rows of 384 values. An all-zero mask or
// an all-zero mean gives 384 zeros.
EmbeddingVector pool_and_normalize(std::span<const float> output, std::span<const std::int64_t> mask);

}  // namespace zelt::ai
