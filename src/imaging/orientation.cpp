/*
 * Turns and mirrors pictures by copying whole pixels, so sample values and layout pass through
 * unchanged. The turns and the left-right mirror give a shared tiled loop a function from
 * destination to source coordinates, while the top-bottom mirror copies entire rows. The EXIF
 * entry point combines these, turning before mirroring where both are needed.
 */
#include "imaging/orientation.h"

#include <algorithm>
#include <cstring>

namespace zelt::imaging {

namespace {

Image same_layout(const Image& image, std::uint32_t width, std::uint32_t height) {
  Image out;
  out.width = width;
  out.height = height;
  out.channels = image.channels;
  out.bit_depth = image.bit_depth;
  out.pixels.resize(out.row_bytes() * height);
  return out;
}

// Walks the destination in square tiles so that the source's rows stay in
// the cache while a column of them is read.
template <class Place>
Image remap(const Image& image, std::uint32_t out_w, std::uint32_t out_h, Place source_of) {
  constexpr std::uint32_t kTile = 64;
  Image out = same_layout(image, out_w, out_h);
  const std::size_t bpp = image.bytes_per_pixel();
  for (std::uint32_t ty = 0; ty < out_h; ty += kTile)
    for (std::uint32_t tx = 0; tx < out_w; tx += kTile)
      for (std::uint32_t y = ty; y < std::min(out_h, ty + kTile); ++y) {
        // A tile's rows are not adjacent in memory, so the write position is worked out afresh for
        // each of them.
        std::uint8_t* to = out.pixels.data() + (static_cast<std::size_t>(y) * out_w + tx) * bpp;
        for (std::uint32_t x = tx; x < std::min(out_w, tx + kTile); ++x, to += bpp) {
          const auto [sx, sy] = source_of(x, y);
          std::memcpy(to, image.pixels.data() + (static_cast<std::size_t>(sy) * image.width + sx) * bpp, bpp);
        }
      }
  return out;
}

}  // namespace

Image turn_clockwise(const Image& image, int quarter_turns) {
  const std::uint32_t w = image.width, h = image.height;
  // The second remainder brings negative counts into 0 to 3: -1 becomes (-1 + 4) % 4 = 3, a
  // quarter turn anticlockwise.
  switch (((quarter_turns % 4) + 4) % 4) {
    // Destination (0, 0) reads source (0, h - 1), so the bottom-left pixel lands at the top left.
    case 1: return remap(image, h, w, [&](std::uint32_t x, std::uint32_t y) { return std::pair{y, h - 1 - x}; });
    case 2: return remap(image, w, h, [&](std::uint32_t x, std::uint32_t y) { return std::pair{w - 1 - x, h - 1 - y}; });
    // Destination (0, 0) reads source (w - 1, 0), so the top-right pixel lands at the top left.
    case 3: return remap(image, h, w, [&](std::uint32_t x, std::uint32_t y) { return std::pair{w - 1 - y, x}; });
    default: return image;
  }
}

Image mirror_left_right(const Image& image) {
  const std::uint32_t w = image.width;
  return remap(image, w, image.height, [&](std::uint32_t x, std::uint32_t y) { return std::pair{w - 1 - x, y}; });
}

Image mirror_top_bottom(const Image& image) {
  Image out = same_layout(image, image.width, image.height);
  const std::size_t row = image.row_bytes();
  for (std::uint32_t y = 0; y < image.height; ++y)
    std::memcpy(out.pixels.data() + y * row, image.pixels.data() + (image.height - 1 - y) * row, row);
  return out;
}

Image apply_exif_orientation(Image image, int orientation) {
  switch (orientation) {
    case 2: return mirror_left_right(image);
    case 3: return turn_clockwise(image, 2);
    case 4: return mirror_top_bottom(image);
    // The order matters: mirroring before this turn would give the result of orientation 7.
    case 5: return mirror_left_right(turn_clockwise(image, 1));
    case 6: return turn_clockwise(image, 1);
    case 7: return mirror_left_right(turn_clockwise(image, 3));
    case 8: return turn_clockwise(image, 3);
    default: return image;
  }
}

}  // namespace zelt::imaging
