/*
 * Picks PNG or JPEG for a picture and returns the encoded bytes with their media type.
 */
#include "imaging/transfer_image.h"

#include <fmt/format.h>

#include "core/error.h"
#include "imaging/jpeg_on_white.h"
#include "imaging/png_encode.h"

namespace zelt::imaging {

TransferImage encode_transfer_image(const Image& image, bool prefer_jpeg) {
  if (prefer_jpeg) return {encode_jpeg_on_white(image), "image/jpeg"};
  std::string png;
  try {
    png = encode_png_image(image);
  } catch (const ImageError& e) {
    throw AppError::other(fmt::format("PNG encode failed: {}", e.what()));
  }
  // The size is known only after encoding, so a picture over the limit is encoded twice.
  if (png.size() <= kLargestTransferPng) return {std::move(png), "image/png"};
  return {encode_jpeg_on_white(image), "image/jpeg"};
}

}  // namespace zelt::imaging
