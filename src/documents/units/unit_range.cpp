/*
 * Fits an asked-for range into 1 to total, settling the start first because the end may not lie
 * below it.
 */
#include "documents/units/unit_range.h"

#include <algorithm>

namespace zelt::documents {

UnitRange unit_range(std::uint32_t total, std::optional<std::uint32_t> unit_start,
                     std::optional<std::uint32_t> unit_end) {
  if (total == 0) return {};
  const std::uint32_t start = unit_start ? std::min(total, std::max<std::uint32_t>(*unit_start, 1)) : 1;
  // With 10 units, 4 to 2 gives 4 to 4.
  const std::uint32_t end = unit_end ? std::min(total, std::max(*unit_end, start)) : total;
  return {start, end};
}

}  // namespace zelt::documents
