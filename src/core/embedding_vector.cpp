/*
 * Converts embeddings between floats, little-endian bytes and JSON. The byte forms go through the
 * float's bit pattern with shifts, so the result does not depend on the machine's byte order. Both
 * JSON forms share `widened` for their digits and write a non-finite value as null.
 */
#include "core/embedding_vector.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelt {

namespace {

static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);

std::uint32_t float_bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The float's shortest digits, read as a double: the double whose own shortest
// text is those digits, so the JSON writer prints them unchanged.
double widened(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  // std::to_chars writes no terminator, so `end` is what bounds the text.
  double out = 0;
  std::from_chars(text, end, out);
  return out;
}

}  // namespace

std::string encode_embedding(const EmbeddingVector& vector) {
  std::string out(kEmbeddingBlobBytes, '\0');
  for (std::size_t i = 0; i < vector.size(); ++i) {
    const std::uint32_t bits = float_bits(vector[i]);
    // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  return out;
}

std::vector<float> decode_embedding(std::string_view blob) {
  // Integer division drops a partial tail: 10 bytes give 2 floats.
  std::vector<float> out(blob.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t bits = 0;
    // The cast to unsigned char keeps a byte such as 0x80 from being sign-extended over the higher
    // bits.
    for (int b = 0; b < 4; ++b) bits |= std::uint32_t{static_cast<unsigned char>(blob[i * 4 + b])} << (8 * b);
    out[i] = std::bit_cast<float>(bits);
  }
  return out;
}

std::string json_float32_text(float value) {
  if (!std::isfinite(value)) return "null";
  return json_float_text(widened(value));
}

std::string embedding_json_text(const float* values, std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += json_float32_text(values[i]);
  }
  out += ']';
  return out;
}

Json embedding_to_json(const EmbeddingVector& vector) {
  Json out = Json::array();
  // The finite test comes first because JSON has no number for infinity or NaN.
  for (float v : vector) out.push_back(std::isfinite(v) ? Json(widened(v)) : Json(nullptr));
  return out;
}

}  // namespace zelt
