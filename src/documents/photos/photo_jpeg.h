#pragma once
// The JPEG files of the photo documents: baseline, JFIF, 8-bit RGB with every
// component at full resolution (4:4:4), the standard tables scaled for the
// quality, no EXIF (the orientation is in the pixels).
#include <filesystem>
#include <string>

#include "imaging/image.h"

namespace zelt::documents {

inline constexpr int kPhotoPageQuality = 80;
inline constexpr int kPhotoThumbQuality = 70;

// Any layout, converted to 8-bit RGB first (alpha dropped). Throws AppError
// Other "JPEG encode failed: {}".
std::string encode_photo_jpeg(const imaging::Image& image, int quality);

// Encodes, then creates or replaces the file. Throws AppError Other "JPEG
// encode failed: {}", or Io when the file cannot be written.
void write_jpeg_file(const imaging::Image& image, const std::filesystem::path& path, int quality);

}  // namespace zelt::documents
