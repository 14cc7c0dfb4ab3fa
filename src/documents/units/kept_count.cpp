/*
 * Words the message for a passed cap, with its number grouped for reading.
 */
#include "documents/units/kept_count.h"

#include <fmt/format.h>

namespace zelt::documents {

std::string KeptCount::over_text() const { return fmt::format("more than {} {}", grouped_count(cap_), what_); }

std::string grouped_count(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: "12345" gets one before the 3.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace zelt::documents
