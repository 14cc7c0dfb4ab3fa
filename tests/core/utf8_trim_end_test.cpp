/*
 * Runs trim_end_white_space over a table: Unicode blanks go from the end only, leading ones stay,
 * and blanks alone leave an empty text.
 */
#include <gtest/gtest.h>

#include "core/utf8_text.h"

namespace zelt {
namespace {

TEST(Utf8TextTest, TrimEndWhiteSpaceKeepsTheStart) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"  a b \t\r\n", "  a b"},
      {"x\xe2\x80\xa8\xc2\xa0", "x"},  // U+2028 and U+00A0 at the end
      {" \xe3\x80\x80", ""},
      {"x\xff ", "x\xff"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_end_white_space(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zelt
