/*
 * Decodes a still WebP picture in memory to 8-bit RGB, or to RGBA when it has alpha. The size and
 * features are read first and the buffer is then allocated under the pixel budget. Only after that
 * does libwebp write the pixels, straight into the buffer.
 */
#include "imaging/webp_decode.h"

#include <webp/decode.h>

#include "imaging/pixel_budget.h"

namespace zelt::imaging {

namespace {

const char* status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "invalid WebP bitstream";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported WebP feature";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough WebP data";
    default: return "WebP decoding failed";
  }
}

}  // namespace

Image decode_webp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  int width = 0, height = 0;
  if (!WebPGetInfo(data, bytes.size(), &width, &height)) throw ImageError("not a WebP picture libwebp can read");
  WebPBitstreamFeatures features;
  if (const VP8StatusCode status = WebPGetFeatures(data, bytes.size(), &features); status != VP8_STATUS_OK)
    throw ImageError(status_text(status));
  // The simple decoding calls used below handle still pictures only.
  if (features.has_animation) throw ImageError("animated WebP pictures are not supported");
  Image image;
  const int channels = features.has_alpha ? 4 : 3;
  allocate_pixels(image, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), channels, 8);
  // The pixel budget holds the whole buffer, and so a single row, to 512 MiB, which fits an int.
  const int stride = static_cast<int>(image.row_bytes());
  const std::uint8_t* done =
      channels == 4 ? WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride)
                    : WebPDecodeRGBInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride);
  // These calls report failure as a null pointer without a status, so one fixed text covers it.
  if (!done) throw ImageError("invalid WebP bitstream");
  return image;
}

}  // namespace zelt::imaging
