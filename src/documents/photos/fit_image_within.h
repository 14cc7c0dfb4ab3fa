#pragma once
// A photo scaled down so that its longer side is at most a limit, never
// enlarged, with Catmull-Rom resampling.
#include <cstdint>

#include "imaging/image.h"

namespace zelt::documents {

struct FittedSize {
  std::uint32_t width;
  std::uint32_t height;
};

// The size a picture of `width` × `height` takes within `limit`: the box
// (w1, h1) from the limit over the longer side in single precision, then the
// largest size of the picture's proportions inside that box in double
// precision, halves rounded away from zero, each side at least 1. The longer
// side may come out one below the limit (3000 × 2001 within 2200 is
// 2199 × 1467). Unchanged when the longer side is within the limit.
FittedSize fitted_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit);

// Throws ImageError when the resampler refuses.
imaging::Image fit_image_within(const imaging::Image& image, std::uint32_t limit);

}  // namespace zelt::documents
