#pragma once
// Photos for the photo-document tests, made in memory with the libraries the
// program reads them with: EXIF blocks written by libexif, placed in a JPEG's
// APP1 marker, a PNG's eXIf chunk or a WebP's EXIF chunk, and HEIC files
// encoded by libheif (x265) with a rotation box and an Exif block.
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/image.h"

namespace zelt::testing {

struct ExifFields {
  std::optional<std::uint16_t> orientation;        // stored as given, 0 and 9 too
  std::optional<std::string> date_time_original;  // e.g. "2023:05:01 12:34:56"
};

// Little-endian TIFF data from the byte-order mark on.
std::string exif_tiff(const ExifFields& fields);

// Baseline 4:2:0 JPEG (8-bit grey or RGB) with an APP1 "Exif" marker holding `tiff`.
std::string jpeg_with_exif(const imaging::Image& image, const std::string& tiff, int quality = 90);
std::string png_with_exif(const imaging::Image& image, const std::string& tiff);
// An extended (VP8X) lossless WebP of 8-bit RGB with an "EXIF" chunk.
std::string webp_with_exif(const imaging::Image& image, const std::string& tiff);

// A HEIC of 8-bit RGB pixels whose boxes ask for `orientation` (libheif's
// numbering, EXIF's: 6 is a clockwise quarter turn), with an Exif block when
// `tiff` is given.
std::string heic_file(const imaging::Image& rgb, int orientation, const std::optional<std::string>& tiff);

// Left half red, right half blue: which way a photo was turned shows.
imaging::Image halves_image(std::uint32_t width, std::uint32_t height);

}  // namespace zelt::testing
