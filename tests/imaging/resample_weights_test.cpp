// The weights of a resampling, for every pair of sizes a picture can meet:
// each target pixel is made of a run of real source pixels whose weights sum
// to one, centred where the pixel lies. Sizes whose ratio rounds badly (1,280
// pixels to 1,050, 720 to 600) once ended the whole program in the resampler
// of a library.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>
#include <string>

#include <fmt/format.h>

#include "imaging/image.h"
#include "imaging/resample_weights.h"

namespace zelt {
namespace {

using imaging::ResizeFilter;

// How far from its place, in source pixels, a target pixel's weights may
// centre: an error of half a pixel in where pixels lie is four times this.
constexpr double kLean = 0.125;

// What is wrong with the weights of `source` → `target`, or "" when nothing is.
std::string fault_of(std::uint32_t source, std::uint32_t target, ResizeFilter filter) {
  const auto weights = imaging::resample_weights(source, target, filter);
  if (weights.taps.size() != target) return "not one run per target pixel";
  const double scale = static_cast<double>(source) / target;
  const double radius = (filter == ResizeFilter::CatmullRom ? 2.0 : 1.0) * std::max(1.0, scale);
  for (std::uint32_t i = 0; i < target; ++i) {
    const auto& taps = weights.taps[i];
    if (taps.count == 0) return fmt::format("pixel {} has no source pixel", i);
    if (std::uint64_t{taps.first} + taps.count > source) return fmt::format("pixel {} reads past the edge", i);
    if (taps.offset + taps.count > weights.weights.size()) return fmt::format("pixel {} has too few weights", i);
    double sum = 0, moment = 0;
    for (std::uint32_t k = 0; k < taps.count; ++k) {
      const double w = weights.weights[taps.offset + k];
      if (!std::isfinite(w)) return fmt::format("pixel {} has a weight that is no number", i);
      if (filter == ResizeFilter::Triangle && w < 0) return fmt::format("pixel {} has a negative weight", i);
      sum += w;
      moment += w * (taps.first + k + 0.5);
    }
    if (std::fabs(sum - 1.0) > 1e-5) return fmt::format("the weights of pixel {} sum to {}", i, sum);
    // Away from the edges the pixel is made of the source around its place
    // (a symmetric kernel sampled at whole pixels leans a little to a side).
    const double centre = (i + 0.5) * scale;
    if (centre - radius >= 0 && centre + radius <= source && std::fabs(moment - centre) > kLean)
      return fmt::format("pixel {} is centred at {} instead of {}", i, moment, centre);
  }
  return "";
}

// Targets for one source: the small and the usual widths (the page's 600,
// 1,050, 1,200 and the cap's 2,000), sizes a pixel either side of the source
// and of its simple fractions, and a spread across the rest.
std::set<std::uint32_t> targets_for(std::uint32_t source) {
  std::set<std::uint32_t> targets = {1, 2, 3, 5, 600, 1050, 1200, 2000};
  for (const std::uint32_t around : {source, source * 2, source * 3 / 2})
    for (std::int64_t d = -1; d <= 1; ++d)
      targets.insert(static_cast<std::uint32_t>(std::max<std::int64_t>(1, around + d)));
  for (const auto& [num, den] : {std::pair{1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {7, 8}, {21, 25}, {35, 48}})
    for (std::int64_t d = -1; d <= 1; ++d)
      targets.insert(
          static_cast<std::uint32_t>(std::max<std::int64_t>(1, std::llround(source * num / double(den)) + d)));
  for (std::uint32_t t = 1 + source % 211; t <= 2000; t += 211) targets.insert(t);
  std::erase_if(targets, [](std::uint32_t t) { return t > 2000; });
  return targets;
}

// Every source up to 500 pixels, where a pixel's share is largest, and a
// spread beyond it to 4,000 (each pair costs about twice the source's pixels).
std::vector<std::uint32_t> sources() {
  std::vector<std::uint32_t> out;
  for (std::uint32_t s = 1; s <= 500; ++s) out.push_back(s);
  for (std::uint32_t s = 501; s <= 4000; s += 29) out.push_back(s);
  out.push_back(4000);
  return out;
}

TEST(ResampleWeightsTest, SourcesFromOneToFourThousandPixelsGiveSoundWeightsForTheTargetsTheyMeet) {
  for (const auto filter : {ResizeFilter::Triangle, ResizeFilter::CatmullRom})
    for (const std::uint32_t source : sources())
      for (const std::uint32_t target : targets_for(source)) {
        const std::string fault = fault_of(source, target, filter);
        ASSERT_EQ(fault, "") << source << " → " << target
                             << (filter == ResizeFilter::Triangle ? " triangle" : " Catmull-Rom");
      }
}

// The sizes that once ended the program, every target from 1 to 2,000.
TEST(ResampleWeightsTest, CommonPhotoSizesGiveSoundWeightsForEveryTargetUpToTwoThousandPixels) {
  for (const std::uint32_t source : {720u, 1280u, 1500u, 1600u, 4000u})
    for (std::uint32_t target = 1; target <= 2000; ++target) {
      const std::string fault = fault_of(source, target, ResizeFilter::Triangle);
      ASSERT_EQ(fault, "") << source << " → " << target;
    }
}

TEST(ResampleWeightsTest, ASideWithoutPixelsIsRefusedAsAnImageError) {
  EXPECT_THROW(imaging::resample_weights(0, 10, ResizeFilter::Triangle), imaging::ImageError);
  EXPECT_THROW(imaging::resample_weights(10, 0, ResizeFilter::CatmullRom), imaging::ImageError);
}

}  // namespace
}  // namespace zelt
