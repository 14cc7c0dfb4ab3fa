/*
 * Gives a cell value's text and the size of its stored text. Both functions branch on the kind the
 * variant holds, and numbers of type double go through float_display_text.
 */
#include "documents/workbook/cell_value.h"

#include <array>
#include <charconv>

namespace zelt::documents {

namespace {

// Joins several lambdas into one object with all their call operators, so std::visit can pick one
// by the value's type.
template <class... F>
struct Visitor : F... {
  using F::operator()...;
};
template <class... F>
Visitor(F...) -> Visitor<F...>;

}  // namespace

std::string float_display_text(double value) {
  // The longest fixed form of a double is the smallest subnormal: "0." and
  // 324 more digits, with a sign.
  std::array<char, 400> buffer;
  // Without a precision, to_chars writes the fewest digits that still read back to the same value.
  // It adds no closing zero byte, so the text is cut at the returned end.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return {};
  return std::string(buffer.data(), end);
}

std::string cell_display_text(const CellValue& value) {
  return std::visit(Visitor{
                        [](std::monostate) { return std::string(); },
                        [](std::int64_t v) { return std::to_string(v); },
                        [](double v) { return float_display_text(v); },
                        [](bool v) { return std::string(v ? "true" : "false"); },
                        [](const CellText& v) { return v.text; },
                        [](const CellError& v) { return v.text; },
                        [](const CellIsoText& v) { return v.text; },
                    },
                    value);
}

// Counts stored text only: the integer 12 gives 0 here although it is shown as two digits.
std::size_t cell_text_bytes(const CellValue& value) {
  if (const auto* text = std::get_if<CellText>(&value)) return text->text.size();
  if (const auto* error = std::get_if<CellError>(&value)) return error->text.size();
  if (const auto* iso = std::get_if<CellIsoText>(&value)) return iso->text.size();
  return 0;
}

}  // namespace zelt::documents
