#include "ai/knowledge/float32_value.h"

#include <cmath>
#include <limits>

namespace zelt::ai {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();
// The largest float plus half its last place: from here on (a tie goes to the
// even neighbour, which is 2^128) a value rounds past the range.
constexpr double kFirstOverflow = 0x1.ffffffp127;

}  // namespace

float float32_from_double(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kFirstOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kFirstOverflow) return -std::numeric_limits<float>::infinity();
  // Between the largest float and the overflow point the nearest float is the largest.
  if (value > kLargest) return kLargest;
  if (value < -kLargest) return -kLargest;
  return static_cast<float>(value);
}

}  // namespace zelt::ai
