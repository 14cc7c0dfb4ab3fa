#pragma once
// The weights of one side of a resampling: for each pixel of the target, the
// run of source pixels it is made of and how much each counts. Computed in
// double precision and normalised per target pixel, so every pair of sizes
// gives weights that sum to one; pixels beyond an edge count as the edge
// pixel. A picture is resampled side by side with these (resize.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt::imaging {

enum class ResizeFilter { Triangle, CatmullRom };

struct PixelTaps {
  std::uint32_t first = 0;   // the first source pixel
  std::uint32_t count = 0;   // how many follow it, at least 1
  std::size_t offset = 0;    // where their weights start in ResampleWeights::weights
};

struct ResampleWeights {
  std::vector<PixelTaps> taps;  // one per target pixel
  std::vector<float> weights;
};

// The weights for `source` pixels becoming `target` pixels, both at least 1.
// Throws ImageError when a side is 0 or when the weights of a pixel cannot be
// made to sum to one.
ResampleWeights resample_weights(std::uint32_t source, std::uint32_t target, ResizeFilter filter);

}  // namespace zelt::imaging
