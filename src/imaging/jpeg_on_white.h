#pragma once
// Pictures sent as JPEG, which has no transparency: each pixel is laid on a
// white background first, so transparent parts come out white rather than
// black.
#include <string>

#include "imaging/image.h"

namespace zelt::imaging {

// 8-bit RGB of the same size: (c × a + 255 × (255 − a)) ÷ 255 per channel,
// in whole numbers.
Image composite_on_white(const Image& image);

// Baseline JPEG of the composite at quality 80. Throws AppError Other "JPEG
// encode failed: {}".
std::string encode_jpeg_on_white(const Image& image);

}  // namespace zelt::imaging
