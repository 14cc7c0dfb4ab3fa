#include "imaging/resize.h"

#include <stb_image_resize.h>

#include <algorithm>

namespace zelt::imaging {

namespace {

stbir_filter stb_filter(ResizeFilter filter) {
  return filter == ResizeFilter::CatmullRom ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_TRIANGLE;
}

}  // namespace

Image resize_image(const Image& source, std::uint32_t width, std::uint32_t height, ResizeFilter filter) {
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0)
    throw ImageError("cannot resample a picture without pixels");
  Image out;
  out.width = width;
  out.height = height;
  out.channels = source.channels;
  out.bit_depth = source.bit_depth;
  out.pixels.assign(out.row_bytes() * height, 0);
  const int alpha = source.has_alpha() ? source.channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
  const auto in_w = static_cast<int>(source.width), in_h = static_cast<int>(source.height);
  const auto in_stride = static_cast<int>(source.row_bytes());
  const auto out_w = static_cast<int>(width), out_h = static_cast<int>(height);
  const auto out_stride = static_cast<int>(out.row_bytes());
  int done = 0;
  if (source.bit_depth == 16) {
    done = stbir_resize_uint16_generic(reinterpret_cast<const stbir_uint16*>(source.pixels.data()), in_w, in_h,
                                       in_stride, reinterpret_cast<stbir_uint16*>(out.pixels.data()), out_w, out_h,
                                       out_stride, source.channels, alpha, 0, STBIR_EDGE_CLAMP, stb_filter(filter),
                                       STBIR_COLORSPACE_LINEAR, nullptr);
  } else {
    done = stbir_resize_uint8_generic(source.pixels.data(), in_w, in_h, in_stride, out.pixels.data(), out_w, out_h,
                                      out_stride, source.channels, alpha, 0, STBIR_EDGE_CLAMP, stb_filter(filter),
                                      STBIR_COLORSPACE_LINEAR, nullptr);
  }
  if (!done) throw ImageError("resampling failed");
  return out;
}

std::uint32_t proportional_height(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width) {
  if (source_width == 0) return 1;
  // Whole numbers only: (2·h·w + W) ÷ 2W is h·w ÷ W with halves rounded up.
  const std::uint64_t twice = 2 * std::uint64_t{source_height} * width;
  const std::uint64_t rounded = (twice + source_width) / (2 * std::uint64_t{source_width});
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(rounded, 1, UINT32_MAX));
}

Image scale_down_to_width(Image image, std::uint32_t max_width, ResizeFilter filter) {
  if (image.width <= max_width) return image;
  const std::uint32_t height = proportional_height(image.width, image.height, max_width);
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
