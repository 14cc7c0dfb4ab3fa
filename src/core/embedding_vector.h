#pragma once
// The one vector format of every embedding: 384 single-precision floats in
// dimension order; stored as 1,536 little-endian bytes, and in JSON as an array
// of the shortest numbers that read back as the same floats.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelt {

inline constexpr std::size_t kEmbeddingDimensions = 384;
inline constexpr std::size_t kEmbeddingBlobBytes = kEmbeddingDimensions * 4;

using EmbeddingVector = std::array<float, kEmbeddingDimensions>;

// The 1,536-byte BLOB form.
std::string encode_embedding(const EmbeddingVector& vector);
// Consecutive 4-byte little-endian chunks become floats; a trailing partial
// chunk is ignored. The result has as many values as whole chunks.
std::vector<float> decode_embedding(std::string_view blob);

// A float as the JSON writer writes a 32-bit value: the shortest decimal that
// reads back as the same float ("0.1", not 0.10000000149011612); null when not finite.
std::string json_float32_text(float value);
// The JSON array text of the values, written as json_float32_text.
std::string embedding_json_text(const float* values, std::size_t count);
// The array as a JSON value whose numbers print with those same digits.
Json embedding_to_json(const EmbeddingVector& vector);

}  // namespace zelt
