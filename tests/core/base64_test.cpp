/*
 * Feeds good and malformed text to base64_decode_checked and compares the bytes or the exact
 * problem, then expects base64_decode to agree on the bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"

namespace zelt {
namespace {

TEST(Base64Test, StrictDecodingSaysWhatIsWrong) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
    const char* problem;
  };
  // Symbols are given as byte values and offsets count from 0, so a newline after AQID is symbol
  // 10 at offset 4. In AR== the R stands for 17, binary 010001; its last four bits belong to no
  // byte and have to be zero.
  const Case cases[] = {
      {"", std::string(), ""},
      {"AQID", std::string("\x01\x02\x03"), ""},
      {"AQI=", std::string("\x01\x02"), ""},
      {"AQ==", std::string("\x01"), ""},
      {"AQID\nAQID", std::nullopt, "Invalid symbol 10, offset 4."},
      {"AQ ID", std::nullopt, "Invalid symbol 32, offset 2."},
      {"A=ID", std::nullopt, "Invalid symbol 61, offset 1."},
      {"AQ=D", std::nullopt, "Invalid symbol 61, offset 2."},
      {"AQIDAQ", std::nullopt, "Invalid input length."},
      {"AQ", std::nullopt, "Invalid input length."},
      {"AR==", std::nullopt, "Invalid last symbol 82, offset 1."},
      {"AQJ=", std::nullopt, "Invalid last symbol 74, offset 2."},
      {"AQ-_", std::nullopt, "Invalid symbol 45, offset 2."},
  };
  for (const auto& c : cases) {
    const Base64Decoding got = base64_decode_checked(c.text);
    EXPECT_EQ(got.bytes, c.bytes) << c.text;
    EXPECT_EQ(got.problem, c.problem) << c.text;
    EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace zelt
