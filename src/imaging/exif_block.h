#pragma once
// The EXIF block a picture file carries, as TIFF data (from its byte-order
// mark on): a JPEG's APP1 marker, a PNG's eXIf chunk, a WebP's "EXIF" chunk,
// or a TIFF file itself. HEIF files give theirs through heif_decode.h. None
// when the file has none or cannot be read that far: EXIF is always optional.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::imaging {

std::optional<std::string> png_exif_block(std::string_view bytes);
std::optional<std::string> webp_exif_block(std::string_view bytes);

// By the file's first bytes.
std::optional<std::string> find_exif_block(std::string_view bytes);

}  // namespace zelt::imaging
