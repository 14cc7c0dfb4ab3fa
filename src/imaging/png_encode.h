#pragma once
// PNG files written with libpng into memory, in the picture's own layout
// (grey, grey and alpha, RGB or RGBA; 8 or 16 bits): fast compression (level
// 1) with every row filter tried, which keeps page renders quick to send.
#include <string>

#include "imaging/image.h"

namespace zelt::imaging {

// Throws ImageError with libpng's text (a picture without pixels, for one).
std::string encode_png_image(const Image& image);

}  // namespace zelt::imaging
