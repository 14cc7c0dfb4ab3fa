#pragma once
// A page's text from where its characters stand, the one rule of both PDF
// readers. Letter spacing (LibreOffice's character spacing of a heading, a
// title block's label) widens every gap of a word alike, so a gap parts two
// characters only where it is wider than the gaps beside it by a fraction of
// the font size; a space character always parts them. A PDF that draws its
// words without spaces (TeX) is parted by its wider gaps the same way.
#include <string>
#include <vector>

namespace zelt::documents {

// One character as drawn: its text (a space as " "), where its advance
// begins and ends on the line, its baseline and its font size, all in the
// page's units. A line break the page's reader knows of is its own entry.
struct PlacedChar {
  enum class Kind { Glyph, Space, LineBreak };
  Kind kind = Kind::Glyph;
  std::string text;
  double left = 0;
  double right = 0;
  double baseline = 0;
  double size = 0;
};

// A gap wider than the narrower gap beside it by this share of the font size
// parts words; a typeset word space is at least twice as wide.
inline constexpr double kWordGapShare = 0.15;

// The characters joined into words, blanks between words and "\n" between
// lines. A new line also begins where the baseline moves by more than half
// the font size, or where a character stands a font size or more back
// (`geometric_lines`, for a reader that knows no lines of its own).
std::string join_placed_chars(const std::vector<PlacedChar>& chars, bool geometric_lines);

}  // namespace zelt::documents
