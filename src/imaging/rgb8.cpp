/*
 * Converts a picture to 8-bit RGB by reading each pixel as RGBA and keeping the first three
 * values; a picture already in that layout is returned without conversion.
 */
#include "imaging/rgb8.h"

#include "imaging/rgba8.h"

namespace zelt::imaging {

Image to_rgb8(Image image) {
  if (image.channels == 3 && image.bit_depth == 8) return image;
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
    to[0] = p[0];
    to[1] = p[1];
    to[2] = p[2];
  }
  return out;
}

}  // namespace zelt::imaging
