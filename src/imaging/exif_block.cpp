/*
 * Finds a picture's EXIF data by its first bytes: TIFF is tested first, because sniff_image_kind
 * does not know it, then each known format goes to its own reader.
 */
#include "imaging/exif_block.h"

#include "imaging/image.h"
#include "imaging/image_kind.h"
#include "imaging/jpeg_header.h"

namespace zelt::imaging {

namespace {

bool is_tiff(std::string_view bytes) {
  // The explicit length keeps the NUL, where a plain literal would end. Input under four bytes
  // compares unequal.
  return bytes.substr(0, 4) == std::string_view("II*\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0*", 4);
}

}  // namespace

std::optional<std::string> find_exif_block(std::string_view bytes) {
  if (is_tiff(bytes)) return std::string(bytes);
  const auto kind = sniff_image_kind(bytes);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case ImageKind::Jpeg:
      try {
        return read_jpeg_header(bytes).exif;
      } catch (const ImageError&) {
        // An unreadable header counts as no EXIF, not as a failure.
        return std::nullopt;
      }
    case ImageKind::Png: return png_exif_block(bytes);
    case ImageKind::Webp: return webp_exif_block(bytes);
  }
  return std::nullopt;
}

}  // namespace zelt::imaging
