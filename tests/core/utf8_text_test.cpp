#include <gtest/gtest.h>

#include "core/utf8_text.h"

namespace zelt {
namespace {

TEST(Utf8TextTest, TrimWhiteSpace) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"  a b \t\r\n", "a b"},
      {"\xc2\xa0x\xe2\x80\xa8", "x"},       // U+00A0 before, U+2028 after
      {"\xe3\x80\x80\xe3\x80\x80", ""},     // only U+3000
      {"\xe4\xb8\xad ", "\xe4\xb8\xad"},    // a letter that is no blank
      {"x\xff ", "x\xff"},                  // an ill-formed byte stays
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(Utf8TextTest, LossyReplacesIllFormedParts) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},
      {"\xe2\x82", "\xef\xbf\xbd"},                      // a cut sequence is one replacement
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // an overlong form
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(c.in)));
  }
  EXPECT_FALSE(is_valid_utf8("\xc3"));
  // Runs of ASCII are passed over eight bytes at a time: what follows one is still read.
  EXPECT_FALSE(is_valid_utf8("abcdefgh\xff"));
  EXPECT_FALSE(is_valid_utf8("abcdefghijklmnop\xe2\x82"));
  EXPECT_FALSE(is_valid_utf8("abcdefg\xc3"));
  EXPECT_TRUE(is_valid_utf8("abcdefg\xc3\xa9" "abcdefgh\xf0\x9f\x98\x80"));
}

TEST(Utf8TextTest, CodePointsCollapsingAndLowerCase) {
  EXPECT_EQ(first_code_points("\xc3\xa9t\xc3\xa9", 2), "\xc3\xa9t");
  EXPECT_EQ(first_code_points("ab", 5), "ab");
  EXPECT_EQ(first_code_points("\xff\xffx", 2), "\xff\xff");  // an ill-formed byte counts as one
  EXPECT_EQ(collapse_white_space("  first\n\n  second\xe3\x80\x80third "), "first second third");
  EXPECT_EQ(collapse_white_space(" \t "), "");
  EXPECT_EQ(unicode_lower("ABC \xc3\x89LAN \xce\x91\xce\x92 \xd0\x96"), "abc \xc3\xa9lan \xce\xb1\xce\xb2 \xd0\xb6");
  EXPECT_EQ(unicode_lower("x\xffY"), "x\xffy");
}

}  // namespace
}  // namespace zelt
