#pragma once
// JPEG files decoded with libjpeg-turbo into 8-bit grey or RGB (CMYK turned to
// RGB). A progressive file is stopped after 1,000 scans: a small file of many
// empty scans otherwise keeps the decoder busy for minutes.
#include <string_view>

#include "imaging/image.h"

namespace zelt::imaging {

inline constexpr int kMostJpegScans = 1000;

// Throws ImageError with libjpeg's text, the scan limit's or the pixel budget's refusal.
Image decode_jpeg(std::string_view bytes);

}  // namespace zelt::imaging
