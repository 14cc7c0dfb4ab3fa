#pragma once
// WebP files (lossy or lossless, still pictures) decoded with libwebp into
// 8-bit RGB, or RGBA when the file has alpha.
#include <string_view>

#include "imaging/image.h"

namespace zelt::imaging {

// Throws ImageError with libwebp's status, or the pixel budget's refusal.
Image decode_webp(std::string_view bytes);

}  // namespace zelt::imaging
