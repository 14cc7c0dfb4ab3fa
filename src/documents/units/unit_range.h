#pragma once
// Which units of a paged document a read returns (PDF pages only; every other
// kind answers all of its units).
#include <cstdint>
#include <optional>

namespace zelt::documents {

struct UnitRange {
  std::uint32_t start = 0;  // 1-based, inclusive
  std::uint32_t end = 0;    // inclusive; an empty range when the document has no units
  bool empty() const { return end == 0; }
};

// A start of 0 counts as 1 and one past the end selects the last unit; an end
// before the start gives the start alone.
UnitRange unit_range(std::uint32_t total, std::optional<std::uint32_t> unit_start,
                     std::optional<std::uint32_t> unit_end);

}  // namespace zelt::documents
