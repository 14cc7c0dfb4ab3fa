#pragma once
// HEIC and HEIF photos decoded with libheif in the process: the primary image
// as 8-bit RGB (RGBA when it has alpha), with the file's own rotation and
// mirroring applied (HEIF makes them binding, so its EXIF orientation must not
// be applied again), and the EXIF block of its "Exif" metadata.
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/image.h"

namespace zelt::imaging {

// libheif could not read the file or find its primary image.
class HeifReadError : public ImageError {
 public:
  using ImageError::ImageError;
};

// The file was read but its image could not be decoded (the pixel budget's
// refusal included).
class HeifDecodeError : public ImageError {
 public:
  using ImageError::ImageError;
};

struct HeifPhoto {
  Image image;
  std::optional<std::string> exif;  // TIFF data, as exif_block.h gives it
};

// Throws HeifReadError or HeifDecodeError with libheif's text, trimmed.
HeifPhoto decode_heif_file(const std::filesystem::path& file);

}  // namespace zelt::imaging
