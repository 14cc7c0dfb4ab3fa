#include "imaging/resample_weights.h"

#include <algorithm>
#include <cmath>

#include "imaging/image.h"

namespace zelt::imaging {

namespace {

// Half the width of the filter's kernel, in pixels of the larger side.
double kernel_radius(ResizeFilter filter) { return filter == ResizeFilter::CatmullRom ? 2.0 : 1.0; }

double kernel(ResizeFilter filter, double x) {
  x = std::fabs(x);
  if (filter == ResizeFilter::Triangle) return x < 1.0 ? 1.0 - x : 0.0;
  // Catmull-Rom: the cubic with B = 0 and C = 1/2.
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

}  // namespace

ResampleWeights resample_weights(std::uint32_t source, std::uint32_t target, ResizeFilter filter) {
  if (source == 0 || target == 0) throw ImageError("cannot resample a picture without pixels");
  const double scale = static_cast<double>(source) / target;  // source pixels per target pixel
  // Shrinking widens the kernel over the source pixels that make one target pixel.
  const double stretch = std::max(1.0, scale);
  const double shrink = 1.0 / stretch;
  const double radius = kernel_radius(filter) * stretch;
  const auto last = static_cast<std::int64_t>(source) - 1;

  ResampleWeights out;
  out.taps.reserve(target);
  out.weights.reserve(static_cast<std::size_t>(target * (2 * radius + 1)));
  std::vector<double> sums;
  for (std::uint32_t i = 0; i < target; ++i) {
    // Pixel centres lie at n + 0.5 on both sides.
    const double centre = (i + 0.5) * scale;
    const auto from = static_cast<std::int64_t>(std::ceil(centre - radius - 0.5));
    const auto to = static_cast<std::int64_t>(std::floor(centre + radius - 0.5));
    const std::int64_t first = std::clamp<std::int64_t>(from, 0, last);
    sums.assign(static_cast<std::size_t>(std::clamp<std::int64_t>(to, 0, last) - first + 1), 0.0);
    double total = 0;
    for (std::int64_t n = from; n <= to; ++n) {
      const double w = kernel(filter, (static_cast<double>(n) + 0.5 - centre) * shrink);
      // Beyond an edge the edge pixel stands in.
      sums[static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, last) - first)] += w;
      total += w;
    }
    if (!std::isfinite(total) || total <= 0) throw ImageError("the picture's resampling weights do not add up");
    std::size_t begin = 0, end = sums.size();
    while (begin < end && sums[begin] == 0) ++begin;
    while (end > begin && sums[end - 1] == 0) --end;
    PixelTaps taps;
    taps.first = static_cast<std::uint32_t>(first + static_cast<std::int64_t>(begin));
    taps.count = static_cast<std::uint32_t>(end - begin);
    taps.offset = out.weights.size();
    for (std::size_t k = begin; k < end; ++k) out.weights.push_back(static_cast<float>(sums[k] / total));
    out.taps.push_back(taps);
  }
  return out;
}

}  // namespace zelt::imaging
