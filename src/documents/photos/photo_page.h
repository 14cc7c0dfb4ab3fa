#pragma once
// A staged page made ready for the photo document: the JPEG bytes its image
// stream holds and its pixel size. A page at rotation 0 that is a JPEG of
// three components is taken as it is (only its header is read); any other is
// decoded, turned clockwise, made 8-bit RGB and encoded anew at quality 80,
// so that the document never holds bytes its /DCTDecode /DeviceRGB image
// cannot show (a PNG, a grey or a CMYK JPEG).
#include <cstdint>
#include <filesystem>
#include <string>

namespace zelt::documents {

struct PreparedPage {
  std::string jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// `rotation` is 0, 90, 180 or 270; the format is chosen by the file's
// extension. Throws AppError Io (reading a page at rotation 0), Other "Bad
// staged page: {}" (a page that cannot be read or decoded) or "JPEG encode
// failed: {}".
PreparedPage prepare_photo_page(const std::filesystem::path& file, int rotation);

}  // namespace zelt::documents
