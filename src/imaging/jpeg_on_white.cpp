/*
 * Flattens a picture onto white as 8-bit RGB and encodes that copy as JPEG. An ImageError from the
 * encoder leaves here as an AppError.
 */
#include "imaging/jpeg_on_white.h"

#include <fmt/format.h>

#include "core/error.h"
#include "imaging/jpeg_encode.h"
#include "imaging/rgba8.h"

namespace zelt::imaging {

namespace {

constexpr int kTransferQuality = 80;

}  // namespace

Image composite_on_white(const Image& image) {
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 3;
  out.bit_depth = 8;
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  out.pixels.resize(count * 3);
  std::uint8_t* to = out.pixels.data();
  for (std::size_t i = 0; i < count; ++i, to += 3) {
    const auto p = rgba8_at(image, i);
    const unsigned a = p[3];
    // The division truncates. Black at alpha 128 gives 255 × 127 ÷ 255 = 127, and alpha 255 gives
    // the colour back unchanged. The sum is at most 255 × 255, so the result fits a byte.
    for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>((p[c] * a + 255 * (255 - a)) / 255);
  }
  return out;
}

std::string encode_jpeg_on_white(const Image& image) {
  try {
    return encode_jpeg(composite_on_white(image), JpegSettings{kTransferQuality, ChromaSampling::Half});
  } catch (const ImageError& e) {
    throw AppError::other(fmt::format("JPEG encode failed: {}", e.what()));
  }
}

}  // namespace zelt::imaging
