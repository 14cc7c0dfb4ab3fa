/*
 * Caps the memory of a decoded picture and sizes pixel buffers under that cap. The check comes
 * before the image is changed, so a refusal leaves it as it was.
 */
#include "imaging/pixel_budget.h"

#include <fmt/format.h>

namespace zelt::imaging {

// At 4 bytes per pixel the budget is 134,217,728 pixels, so a width of 16,384 allows heights up to
// 8,192.
bool within_pixel_budget(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel) {
  // Also keeps a zero width out of the divisor below.
  if (width == 0 || height == 0) return true;
  // Divisions, so that no product of large sides can overflow.
  return width <= kMaxDecodedBytes / bytes_per_pixel && height <= kMaxDecodedBytes / bytes_per_pixel / width;
}

void allocate_pixels(Image& image, std::uint32_t width, std::uint32_t height, int channels, int bit_depth) {
  const auto bytes_per_pixel = static_cast<std::uint64_t>(channels) * (bit_depth / 8);
  if (!within_pixel_budget(width, height, bytes_per_pixel))
    throw ImageError(fmt::format("image too large ({} × {})", width, height));
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.bit_depth = bit_depth;
  image.pixels.assign(static_cast<std::size_t>(width) * height * bytes_per_pixel, 0);
}

}  // namespace zelt::imaging
