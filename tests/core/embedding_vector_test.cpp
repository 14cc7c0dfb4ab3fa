// The stored and JSON forms of embedding vectors read back as the same floats.
#include "core/embedding_vector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace zelt {
namespace {

TEST(EmbeddingVector, BlobIsLittleEndianAndReadsBack) {
  EmbeddingVector v{};
  v[0] = 1.0f;
  v[1] = -0.5f;
  v[383] = std::numeric_limits<float>::denorm_min();
  const std::string blob = encode_embedding(v);
  ASSERT_EQ(blob.size(), 1536u);
  EXPECT_EQ(blob.substr(0, 4), std::string("\x00\x00\x80\x3f", 4));
  EXPECT_EQ(blob.substr(4, 4), std::string("\x00\x00\x00\xbf", 4));
  const auto back = decode_embedding(blob);
  ASSERT_EQ(back.size(), 384u);
  for (std::size_t i = 0; i < 384; ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(back[i]), std::bit_cast<std::uint32_t>(v[i]));
  // A trailing partial chunk is ignored.
  EXPECT_EQ(decode_embedding(blob + "\x01\x02\x03").size(), 384u);
  EXPECT_EQ(decode_embedding(std::string("\x00\x00\x80", 3)).size(), 0u);
}

TEST(EmbeddingVector, JsonWritesTheShortestTextOfEachFloat) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.1f, "0.1"}, {1.0f, "1.0"}, {-0.25f, "-0.25"}, {1e-7f, "1e-07"},
                        {0.3f, "0.3"}, {std::numeric_limits<float>::quiet_NaN(), "null"},
                        {std::numeric_limits<float>::infinity(), "null"}};
  for (const auto& c : cases) EXPECT_EQ(json_float32_text(c.value), c.text);

  // Random floats: the text reads back as the same float, and the JSON value prints that text.
  std::mt19937 random(48);
  std::uniform_int_distribution<std::uint32_t> bits;
  EmbeddingVector v{};
  for (int round = 0; round < 200; ++round) {
    for (auto& x : v) {
      do x = std::bit_cast<float>(bits(random));
      while (!std::isfinite(x));
    }
    const Json j = embedding_to_json(v);
    const std::string text = dump_compact(j);
    EXPECT_EQ(text, embedding_json_text(v.data(), v.size()));
    const Json back = Json::parse(text);
    for (std::size_t i = 0; i < v.size(); ++i)
      ASSERT_EQ(static_cast<float>(back[i].get<double>()), v[i]) << json_float32_text(v[i]);
  }
}

}  // namespace
}  // namespace zelt
