/*
 * Computes the target size first and resamples only when it differs from the image's own.
 */
#include "documents/photos/fit_image_within.h"

#include <algorithm>
#include <cmath>

#include "imaging/resize.h"

namespace zelt::documents {

FittedSize fitted_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
  const std::uint32_t longer = std::max(width, height);
  if (longer <= limit) return {width, height};
  const float scale = static_cast<float>(limit) / static_cast<float>(longer);
  const float w1 = std::round(static_cast<float>(width) * scale);
  const float h1 = std::round(static_cast<float>(height) * scale);
  // The smaller ratio keeps both sides inside the box: 3000 × 2001 within 2200 gives the box 2200
  // × 1467, and 1467 / 2001 ≈ 0.73313 wins over 0.73333, so the width becomes 2199.
  const double r = std::min(static_cast<double>(w1) / width, static_cast<double>(h1) / height);
  const auto side = [&](std::uint32_t n) {
    // The floor of 1 keeps a very thin picture from losing a side altogether.
    return static_cast<std::uint32_t>(std::max(1.0, std::round(r * static_cast<double>(n))));
  };
  return {side(width), side(height)};
}

imaging::Image fit_image_within(const imaging::Image& image, std::uint32_t limit) {
  const FittedSize size = fitted_size(image.width, image.height, limit);
  if (size.width == image.width && size.height == image.height) return image;
  return imaging::resize_image(image, size.width, size.height, imaging::ResizeFilter::CatmullRom);
}

}  // namespace zelt::documents
