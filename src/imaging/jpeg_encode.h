#pragma once
// Baseline JPEG files written with libjpeg-turbo into memory: the standard
// quantisation tables scaled for the quality, the standard Huffman tables, and
// the chroma sampling the caller chooses (4:2:0 for pictures sent to the page,
// 4:4:4 for photo pages).
#include <string>

#include "imaging/image.h"

namespace zelt::imaging {

enum class ChromaSampling { Half, Full };  // 4:2:0, 4:4:4

struct JpegSettings {
  int quality = 80;
  ChromaSampling chroma = ChromaSampling::Half;
};

// `image` is 8-bit grey or RGB. Throws ImageError with libjpeg's text (a side
// over 65,500 pixels, or none at all, for instance).
std::string encode_jpeg(const Image& image, JpegSettings settings);

}  // namespace zelt::imaging
