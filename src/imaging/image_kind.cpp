/*
 * Compares the leading bytes with each format's signature; input too short for one fails that
 * test.
 */
#include "imaging/image_kind.h"

namespace zelt::imaging {

std::optional<ImageKind> sniff_image_kind(std::string_view bytes) {
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "\x89PNG") return ImageKind::Png;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return ImageKind::Jpeg;
  // Bytes 4 to 7 hold the RIFF length and are not compared.
  if (bytes.size() >= 13 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return ImageKind::Webp;
  return std::nullopt;
}

}  // namespace zelt::imaging
