#pragma once
// The Latin ligature characters (U+FB00 to U+FB06) as the letters they join.
// Fonts map their "fi" glyph to U+FB01, so a page's text would hold
// "de\uFB01ned" where a reader types and searches "defined".
#include <string>

namespace zelt::documents {

// "ff", "fi", "fl", "ffi", "ffl", "st" and "st" in place of U+FB00 to U+FB06;
// everything else as it is.
std::string ligatures_as_letters(std::string text);

}  // namespace zelt::documents
