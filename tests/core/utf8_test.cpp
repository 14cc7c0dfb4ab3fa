/*
 * Runs is_valid_utf8 over a table of well-formed and broken byte strings.
 */
#include <gtest/gtest.h>

#include "core/utf8.h"

namespace zelt {
namespace {

TEST(Utf8Test, WellFormedness) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  // Among the refused rows are overlong forms (C0 AF), the surrogate U+D800 (ED A0 80), U+110000
  // (F4 90 80 80) and a cut sequence.
  const Case cases[] = {
      {"plain", true},          {"caf\xc3\xa9", true},   {"\xe2\x82\xac", true},   {"\xf0\x9f\x98\x80", true},
      {"\xff", false},          {"\xc3(", false},        {"\xc0\xaf", false},      {"\xe0\x80\xaf", false},
      {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false}, {"\xe2\x82", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace zelt
