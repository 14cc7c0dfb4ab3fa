/*
 * Picks the decoder by the given kind and does not check that the bytes match it.
 */
#include "imaging/decode_image.h"

#include "imaging/jpeg_decode.h"
#include "imaging/png_decode.h"
#include "imaging/webp_decode.h"

namespace zelt::imaging {

Image decode_image(std::string_view bytes, ImageKind kind) {
  switch (kind) {
    case ImageKind::Png: return decode_png(bytes);
    case ImageKind::Jpeg: return decode_jpeg(bytes);
    case ImageKind::Webp: return decode_webp(bytes);
  }
  // Reached only by a value outside the three enumerators.
  throw ImageError("unknown picture format");
}

}  // namespace zelt::imaging
