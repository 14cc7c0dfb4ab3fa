#pragma once
// One pixel of any layout read as 8-bit RGBA (grey spread over the three
// colours, no alpha meaning opaque, 16 bits rounded to 8).
#include <array>
#include <cstdint>
#include <cstring>

#include "imaging/image.h"

namespace zelt::imaging {

inline std::uint8_t sample8(const Image& image, const std::uint8_t* at) {
  if (image.bit_depth == 8) return *at;
  std::uint16_t v;
  std::memcpy(&v, at, 2);
  return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
}

inline std::array<std::uint8_t, 4> rgba8_at(const Image& image, std::size_t pixel) {
  const std::size_t step = image.bit_depth / 8;
  const std::uint8_t* at = image.pixels.data() + pixel * image.bytes_per_pixel();
  auto channel = [&](int c) { return sample8(image, at + c * step); };
  switch (image.channels) {
    case 1: return {channel(0), channel(0), channel(0), 255};
    case 2: return {channel(0), channel(0), channel(0), channel(1)};
    case 3: return {channel(0), channel(1), channel(2), 255};
    default: return {channel(0), channel(1), channel(2), channel(3)};
  }
}

}  // namespace zelt::imaging
