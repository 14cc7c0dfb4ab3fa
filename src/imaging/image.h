#pragma once
// A decoded picture in memory, shared by the document pictures and the photo
// documents: rows one after the other without padding, in one of four layouts
// (grey, grey and alpha, RGB, RGBA) with 8 or 16 bits per channel, 16-bit
// samples in the machine's own byte order. The codecs report their failures as
// ImageError; the callers turn them into the user's sentence.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zelt::imaging {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 4;   // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  int bit_depth = 8;  // 8 or 16
  std::vector<std::uint8_t> pixels;

  bool has_alpha() const { return channels == 2 || channels == 4; }
  std::size_t bytes_per_pixel() const { return static_cast<std::size_t>(channels) * (bit_depth / 8); }
  std::size_t row_bytes() const { return bytes_per_pixel() * width; }
};

}  // namespace zelt::imaging
