/*
 * Encodes photos in memory and writes them out, turning imaging errors from conversion or encoding
 * into AppError.
 */
#include "documents/photos/photo_jpeg.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "imaging/jpeg_encode.h"
#include "imaging/rgb8.h"

namespace zelt::documents {

std::string encode_photo_jpeg(const imaging::Image& image, int quality) {
  try {
    const imaging::JpegSettings settings{quality, imaging::ChromaSampling::Full};
    // An image already in 8-bit RGB skips the conversion and its copy.
    if (image.channels == 3 && image.bit_depth == 8) return imaging::encode_jpeg(image, settings);
    return imaging::encode_jpeg(imaging::to_rgb8(image), settings);
  } catch (const imaging::ImageError& e) {
    throw AppError::other(fmt::format("JPEG encode failed: {}", e.what()));
  }
}

void write_jpeg_file(const imaging::Image& image, const std::filesystem::path& path, int quality) {
  // Encoding finishes before the file is opened, so a failed encode leaves an existing file
  // untouched.
  write_file_truncating(path, encode_photo_jpeg(image, quality), FinalLink::Follow);
}

}  // namespace zelt::documents
