/*
 * Converts between A1 names and zero-based positions. Column letters count in base 26 with digits
 * 1 to 26 and no zero, which is why both directions shift by one.
 */
#include "documents/workbook/cell_reference.h"

#include <algorithm>
#include <limits>

namespace zelt::documents {

namespace {

// Below this limit, value * 26 + 26 still fits in 64 bits, so a step cannot wrap round to a small,
// plausible number.
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max() / 64;

std::uint64_t saturating(std::uint64_t value, std::uint64_t times, std::uint64_t plus) {
  if (value >= kSaturated) return kSaturated;
  return std::min(kSaturated, value * times + plus);
}

}  // namespace

std::optional<CellPosition> parse_cell_reference(std::string_view reference) {
  std::size_t i = 0;
  std::uint64_t letters = 0;
  // "AB" is 1 * 26 + 2 = 28, so column 27.
  for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i)
    letters = saturating(letters, 26, static_cast<std::uint64_t>(reference[i] - 'A' + 1));
  if (i == 0 || i == reference.size()) return std::nullopt;
  std::uint64_t row = 0;
  for (std::size_t j = i; j < reference.size(); ++j) {
    if (reference[j] < '0' || reference[j] > '9') return std::nullopt;
    row = saturating(row, 10, static_cast<std::uint64_t>(reference[j] - '0'));
  }
  // Refusing row 0 also keeps the subtraction below from wrapping.
  if (row == 0) return std::nullopt;
  return CellPosition{row - 1, letters - 1};
}

std::string column_name(std::uint64_t column) {
  std::string name;
  // Column 27 starts with n = 28: 27 % 26 gives "B", then n = 1 gives "A" in front.
  for (std::uint64_t n = column + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

std::string cell_name(std::uint64_t row, std::uint64_t column) { return column_name(column) + std::to_string(row + 1); }

}  // namespace zelt::documents
