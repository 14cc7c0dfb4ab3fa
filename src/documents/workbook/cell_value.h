#pragma once
// One cell's value as a workbook stores it, and the text a sheet unit shows
// for it. Dates are numbers in workbooks (serial days), so they need no kind
// of their own; only ISO texts (OpenDocument dates, Office Open XML "d"
// cells) stay texts.
#include <cstdint>
#include <string>
#include <variant>

namespace zelt::documents {

struct CellText {
  std::string text;
};
// The workbook's error text, such as "#DIV/0!".
struct CellError {
  std::string text;
};
// An ISO date-time or duration, as stored.
struct CellIsoText {
  std::string text;
};

using CellValue = std::variant<std::monostate, std::int64_t, double, bool, CellText, CellError, CellIsoText>;

inline bool is_empty(const CellValue& value) { return std::holds_alternative<std::monostate>(value); }

// The bytes of text the value holds: none for numbers and booleans.
std::size_t cell_text_bytes(const CellValue& value);

// The shortest decimal that reads back to the same value, never with an
// exponent: 3.0 is "3", 0.25 "0.25", 1e21 "1000000000000000000000".
std::string float_display_text(double value);

// Integers in decimal, floats as above, booleans "true" or "false", texts,
// errors and ISO texts as stored, nothing for an empty cell.
std::string cell_display_text(const CellValue& value);

}  // namespace zelt::documents
