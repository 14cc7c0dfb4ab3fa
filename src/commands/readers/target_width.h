#pragma once
// The widths the page gets its pictures at: a default per command and a cap
// for both, so that pictures stay small enough to send. There is no lower
// bound: a 0 reaches the renderers, which refuse it.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace zelt::commands {

inline constexpr std::uint32_t kPageRenderWidth = 1200;
inline constexpr std::uint32_t kDocImageWidth = 1050;
inline constexpr std::uint32_t kWidestPicture = 2400;

inline std::uint32_t target_width(std::optional<std::uint32_t> max_width, std::uint32_t default_width) {
  return max_width ? std::min(*max_width, kWidestPicture) : default_width;
}

}  // namespace zelt::commands
