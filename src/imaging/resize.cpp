/*
 * Resizes pictures of 8-bit or 16-bit samples through weighted sums of source pixels. The resize
 * call builds one weight table for each axis, allocates the output and picks the loop for the
 * sample width; each output row then draws on both tables. The width-limiting function works out a
 * proportional height and hands over to the resize call only when the picture is too wide and the
 * limit is not zero.
 */
#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelt::imaging {

namespace {

// One output row at a time: the source rows it is made of summed into a row of
// the source's width (colour multiplied by alpha), that row resampled across,
// and the colour divided by alpha again.
template <typename Sample>
void resample(const Image& source, Image& out, const ResampleWeights& across, const ResampleWeights& down) {
  const auto channels = static_cast<std::size_t>(source.channels);
  // -1 marks a picture without alpha, whose samples are summed directly below.
  const int alpha = source.has_alpha() ? source.channels - 1 : -1;
  const float most = source.bit_depth == 16 ? 65535.0f : 255.0f;
  const std::size_t in_w = source.width, out_w = out.width;
  const auto* in = reinterpret_cast<const Sample*>(source.pixels.data());
  auto* dest = reinterpret_cast<Sample*>(out.pixels.data());

  // Both buffers are reused, so each is zeroed before a new sum: `rows` for each output row,
  // `pixel` for each output pixel.
  std::vector<float> rows(in_w * channels);
  std::vector<float> pixel(channels);
  for (std::size_t y = 0; y < out.height; ++y) {
    std::fill(rows.begin(), rows.end(), 0.0f);
    const PixelTaps& v = down.taps[y];
    for (std::uint32_t k = 0; k < v.count; ++k) {
      const float w = down.weights[v.offset + k];
      // No bounds check is needed because the taps were clamped to the source's height when built;
      // `down` must therefore come from this same source.
      const Sample* s = in + static_cast<std::size_t>(v.first + k) * in_w * channels;
      if (alpha < 0) {
        for (std::size_t i = 0; i < in_w * channels; ++i) rows[i] += w * static_cast<float>(s[i]);
        continue;
      }
      for (std::size_t x = 0; x < in_w; ++x) {
        const Sample* p = s + x * channels;
        float* r = rows.data() + x * channels;
        const float a = static_cast<float>(p[alpha]);
        for (int c = 0; c < alpha; ++c) r[c] += w * a * static_cast<float>(p[c]);
        r[alpha] += w * a;
      }
    }
    Sample* line = dest + y * out_w * channels;
    for (std::size_t x = 0; x < out_w; ++x) {
      const PixelTaps& h = across.taps[x];
      std::fill(pixel.begin(), pixel.end(), 0.0f);
      for (std::uint32_t k = 0; k < h.count; ++k) {
        const float w = across.weights[h.offset + k];
        const float* r = rows.data() + static_cast<std::size_t>(h.first + k) * channels;
        for (std::size_t c = 0; c < channels; ++c) pixel[c] += w * r[c];
      }
      if (alpha >= 0) {
        // An opaque sample of 200 and a fully transparent one at equal weights sum to 0.5 × 255 ×
        // 200 = 25,500 for colour and 127.5 for alpha, so the division restores 200. Without
        // remaining alpha the colour becomes 0, which also avoids dividing by zero.
        const float a = pixel[static_cast<std::size_t>(alpha)];
        for (std::size_t c = 0; c < static_cast<std::size_t>(alpha); ++c) pixel[c] = a > 0 ? pixel[c] / a : 0.0f;
      }
      // Catmull-Rom has negative weights, so a sum can fall below 0 or exceed the largest sample;
      // it is clamped before the conversion to an integer sample.
      for (std::size_t c = 0; c < channels; ++c)
        line[x * channels + c] = static_cast<Sample>(std::lround(std::clamp(pixel[c], 0.0f, most)));
    }
  }
}

}  // namespace

Image resize_image(const Image& source, std::uint32_t width, std::uint32_t height, ResizeFilter filter) {
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0)
    throw ImageError("cannot resample a picture without pixels");
  const ResampleWeights across = resample_weights(source.width, width, filter);
  const ResampleWeights down = resample_weights(source.height, height, filter);
  Image out;
  out.width = width;
  out.height = height;
  out.channels = source.channels;
  out.bit_depth = source.bit_depth;
  out.pixels.assign(out.row_bytes() * height, 0);
  if (source.bit_depth == 16)
    resample<std::uint16_t>(source, out, across, down);
  else
    resample<std::uint8_t>(source, out, across, down);
  return out;
}

std::uint32_t proportional_height(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width) {
  if (source_width == 0) return 1;
  // Whole numbers only: (2·h·w + W) ÷ 2W is h·w ÷ W with halves rounded up.
  const std::uint64_t twice = 2 * std::uint64_t{source_height} * width;
  // A 4 × 5 picture brought to width 2 has an exact height of 2.5: (20 + 4) ÷ 8 = 3.
  const std::uint64_t rounded = (twice + source_width) / (2 * std::uint64_t{source_width});
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(rounded, 1, UINT32_MAX));
}

Image scale_down_to_width(Image image, std::uint32_t max_width, ResizeFilter filter) {
  if (image.width <= max_width) return image;
  const std::uint32_t height = proportional_height(image.width, image.height, max_width);
  // resize_image refuses a zero side, so the empty picture is built here. Its height is 1, because
  // the rounded value of 0 is raised by the clamp.
  if (max_width == 0) {
    Image empty;
    empty.width = 0;
    empty.height = height;
    empty.channels = image.channels;
    empty.bit_depth = image.bit_depth;
    return empty;
  }
  return resize_image(image, max_width, height, filter);
}

}  // namespace zelt::imaging
