#include "documents/pdf/page_words.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelt::documents {

namespace {

// Letter spacing wider than this many font sizes is a layout of its own
// (columns of single figures), not the spacing of one word.
constexpr double kWidestLetterSpacing = 2.0;

// One line's glyphs, with whether a space character stood before each.
struct LineGlyph {
  const PlacedChar* glyph;
  bool space_before;
};

void write_line(const std::vector<LineGlyph>& line, std::string& out) {
  const std::size_t n = line.size();
  // gaps[i]: between glyph i-1 and i, in font sizes; none across a space.
  std::vector<std::optional<double>> gaps(n);
  for (std::size_t i = 1; i < n; ++i) {
    if (line[i].space_before) continue;
    const double size = std::max({line[i].glyph->size, line[i - 1].glyph->size, 1e-6});
    gaps[i] = (line[i].glyph->left - line[i - 1].glyph->right) / size;
  }
  for (std::size_t i = 0; i < n; ++i) {
    bool blank = i > 0 && line[i].space_before;
    if (gaps[i]) {
      std::optional<double> beside;
      if (i > 1 && gaps[i - 1]) beside = *gaps[i - 1];
      if (i + 1 < n && gaps[i + 1]) beside = beside ? std::min(*beside, *gaps[i + 1]) : *gaps[i + 1];
      const double spacing = std::clamp(beside.value_or(0.0), 0.0, kWidestLetterSpacing);
      blank = *gaps[i] > spacing + kWordGapShare;
    }
    if (blank) out += ' ';
    out += line[i].glyph->text;
  }
}

}  // namespace

std::string join_placed_chars(const std::vector<PlacedChar>& chars, bool geometric_lines) {
  std::string out;
  std::vector<LineGlyph> line;
  bool space_due = false;
  bool line_open = false;
  const auto end_line = [&] {
    write_line(line, out);
    if (line_open) out += '\n';
    line.clear();
    line_open = false;
    space_due = false;
  };
  for (const auto& c : chars) {
    if (c.kind == PlacedChar::Kind::LineBreak) {
      if (line_open) end_line();
      continue;
    }
    if (c.kind == PlacedChar::Kind::Space) {
      space_due = line_open;
      continue;
    }
    if (geometric_lines && !line.empty()) {
      const PlacedChar& last = *line.back().glyph;
      const double size = std::max({c.size, last.size, 1e-6});
      if (std::abs(c.baseline - last.baseline) > 0.5 * size || c.left < last.right - size) end_line();
    }
    line.push_back({&c, space_due});
    line_open = true;
    space_due = false;
  }
  if (line_open) end_line();
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace zelt::documents
