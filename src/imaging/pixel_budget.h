#pragma once
// Decoders read a picture's size from its header and ask here before they
// allocate: a small file may claim a picture of many gigabytes.
#include <cstdint>

#include "imaging/image.h"

namespace zelt::imaging {

inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{512} << 20;

// Sizes `image` for `width` × `height` pixels of the given layout, its pixels
// zeroed. Throws ImageError "image too large ({w} × {h})" beyond the budget,
// before anything is allocated.
void allocate_pixels(Image& image, std::uint32_t width, std::uint32_t height, int channels, int bit_depth);

// Whether `width` × `height` pixels of `bytes_per_pixel` each stay within the budget.
bool within_pixel_budget(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel);

}  // namespace zelt::imaging
