// The Unicode helpers answer as the Unicode tables do, beyond ASCII.
#include "core/unicode_text.h"

#include <gtest/gtest.h>

namespace zelt::unicode {
namespace {

TEST(UnicodeText, PropertiesFollowTheUnicodeTables) {
  struct Case {
    char32_t c;
    bool white, alphabetic, punctuation, other, mark, numeric;
  };
  const Case cases[] = {
      {U' ', true, false, false, false, false, false},       {U'\u3000', true, false, false, false, false, false},
      {U'\u0085', true, false, false, true, false, false},   {U'\u200b', false, false, false, true, false, false},
      {U'a', false, true, false, false, false, false},       {U'\u00e9', false, true, false, false, false, false},
      {U'\u6c34', false, true, false, false, false, false},  {U'\u0301', false, false, false, false, true, false},
      {U'\u00bf', false, false, true, false, false, false},  {U'\u3002', false, false, true, false, false, false},
      {U'\u0663', false, false, false, false, false, true},  {U'\u2164', false, true, false, false, false, true},
      // Private use is other; unassigned code points are not.
      {U'\ue000', false, false, false, true, false, false},  {U'\u0378', false, false, false, false, false, false},
      {U'\ufffe', false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(is_white_space(c.c), c.white);
    EXPECT_EQ(is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(is_punctuation(c.c), c.punctuation);
    EXPECT_EQ(is_assigned_other(c.c), c.other);
    EXPECT_EQ(is_nonspacing_mark(c.c), c.mark);
    EXPECT_EQ(is_numeric(c.c), c.numeric);
  }
}

TEST(UnicodeText, NormalFormsAndCaseMapping) {
  EXPECT_EQ(normalize(U"\u00e9", NormalForm::Nfd), U"e\u0301");
  EXPECT_EQ(normalize(U"e\u0301", NormalForm::Nfc), U"\u00e9");
  EXPECT_EQ(normalize(U"\ufb01", NormalForm::Nfkc), U"fi");
  EXPECT_EQ(normalize(U"\ufb01", NormalForm::Nfd), U"\ufb01");
  // Full mappings, character by character and over a whole text.
  EXPECT_EQ(lower_code_point(U'\u0130'), U"i\u0307");
  EXPECT_EQ(lower_code_point(U'\u03a3'), U"\u03c3");
  EXPECT_EQ(lower_full("ΟΔΟΣ Straße İ"), "οδος straße i\u0307");
  EXPECT_EQ(to_utf8(code_points("pump \xff水")), "pump \uFFFD水");
}

}  // namespace
}  // namespace zelt::unicode
