#pragma once
// Pictures resampled side by side with the weights of resample_weights.h,
// colour weighted by alpha so that transparent pixels lend no colour: the
// triangle (linear) filter for pictures sent to the page, Catmull-Rom for photo
// pages.
#include <cstdint>

#include "imaging/image.h"
#include "imaging/resample_weights.h"

namespace zelt::imaging {

// A new picture of `width` × `height` in the source's layout. Throws
// ImageError when a side is 0.
Image resize_image(const Image& source, std::uint32_t width, std::uint32_t height, ResizeFilter filter);

// The height that keeps the proportions at `width`: height × width ÷ source
// width to the nearest whole number (halves away from zero), at least 1.
std::uint32_t proportional_height(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width);

// `image` itself when it is at most `max_width` wide, else scaled down to
// exactly that width with its proportional height. A `max_width` of 0 gives a
// picture without pixels, which no encoder accepts.
Image scale_down_to_width(Image image, std::uint32_t max_width, ResizeFilter filter);

}  // namespace zelt::imaging
