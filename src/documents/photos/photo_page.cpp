/*
 * Chooses between passing a staged JPEG through unchanged and rebuilding it by decoding, turning
 * and encoding. Both ways return the pixel size that matches the returned bytes.
 */
#include "documents/photos/photo_page.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "documents/photos/photo_jpeg.h"
#include "imaging/decode_image.h"
#include "imaging/extension_kind.h"
#include "imaging/jpeg_header.h"
#include "imaging/orientation.h"

namespace zelt::documents {

namespace {

AppError bad_page(std::string_view why) { return AppError::other(fmt::format("Bad staged page: {}", why)); }

bool starts_as_jpeg(std::string_view bytes) { return bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xD8"; }

PreparedPage reencoded(const std::filesystem::path& file, const std::string& bytes, int rotation) {
  imaging::Image image;
  try {
    const auto kind = imaging::image_kind_by_extension(file);
    if (!kind) throw imaging::ImageError(fmt::format("unsupported image format \"{}\"", imaging::lower_extension(file)));
    image = imaging::decode_image(bytes, *kind);
    // The turn is counted in quarters, so 270 becomes 3.
    if (rotation != 0) image = imaging::turn_clockwise(image, rotation / 90);
  } catch (const imaging::ImageError& e) {
    throw bad_page(e.what());
  }
  PreparedPage page;
  // Read after the turn, since 90 and 270 degrees swap the sides.
  page.width = image.width;
  page.height = image.height;
  // Stands outside the try, so an encoding failure keeps its own message.
  page.jpeg = encode_photo_jpeg(image, kPhotoPageQuality);
  return page;
}

}  // namespace

PreparedPage prepare_photo_page(const std::filesystem::path& file, int rotation) {
  if (rotation != 0) {
    std::string bytes;
    try {
      bytes = read_file_or_throw(file);
    } catch (const AppError& e) {
      // Only a turned page reports a failed read as a bad page; at rotation 0 the read error
      // passes unchanged.
      throw bad_page(e.message());
    }
    return reencoded(file, bytes, rotation);
  }
  std::string bytes = read_file_or_throw(file);
  // The extension alone is not enough: a file must also begin with the JPEG start marker to be
  // passed through.
  if (imaging::image_kind_by_extension(file) == imaging::ImageKind::Jpeg && starts_as_jpeg(bytes)) {
    imaging::JpegHeader header;
    try {
      header = imaging::read_jpeg_header(bytes);
    } catch (const imaging::ImageError& e) {
      throw bad_page(e.what());
    }
    // The bytes are moved only on this return, so they are still whole for the re-encoding below.
    if (header.components == 3) return {std::move(bytes), header.width, header.height};
  }
  return reencoded(file, bytes, 0);
}

}  // namespace zelt::documents
