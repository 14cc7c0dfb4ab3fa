#pragma once
// The measurement of the exported page: its height and the bottoms of its
// blocks, in CSS pixels from the top of the document.
#include <optional>
#include <string_view>
#include <vector>

namespace zelt::pdf_export {

struct Layout {
  double h = 0;
  std::vector<double> b;
};

// None unless the text is a JSON object with a number `h` and an array of
// numbers `b`; other members are ignored.
std::optional<Layout> parse_layout(std::string_view text);

}  // namespace zelt::pdf_export
