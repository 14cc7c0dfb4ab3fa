#pragma once
// PNG files decoded with libpng into their own layout: palettes and
// transparency chunks become RGB or alpha, grey below 8 bits becomes 8 bits,
// and 16-bit pictures stay 16-bit.
#include <string_view>

#include "imaging/image.h"

namespace zelt::imaging {

// Throws ImageError with libpng's text, or the pixel budget's refusal.
Image decode_png(std::string_view bytes);

}  // namespace zelt::imaging
