#pragma once
// What a JPEG file's markers say before any pixel is decoded: the frame's size
// and number of components (which tells whether the file can stand in a PDF
// as RGB unchanged), and the EXIF block of its APP1 marker.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::imaging {

struct JpegHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;
  // The TIFF data after "Exif\0\0" in the first APP1 marker that has it.
  std::optional<std::string> exif;
};

// Throws ImageError with libjpeg's text.
JpegHeader read_jpeg_header(std::string_view bytes);

}  // namespace zelt::imaging
