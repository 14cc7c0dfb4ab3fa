#pragma once
// A picture encoded for the page: PNG when it stays small, JPEG on white when
// the source was a JPEG or its PNG would be larger than 600,000 bytes.
#include <cstddef>
#include <string>

#include "imaging/image.h"

namespace zelt::imaging {

inline constexpr std::size_t kLargestTransferPng = 600'000;

struct TransferImage {
  std::string bytes;
  std::string media_type;  // "image/png" or "image/jpeg"
};

// Throws AppError Other "PNG encode failed: {}" and "JPEG encode failed: {}".
TransferImage encode_transfer_image(const Image& image, bool prefer_jpeg);

}  // namespace zelt::imaging
