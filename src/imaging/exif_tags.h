#pragma once
// The two EXIF tags the photo documents use, read from TIFF data with libexif
// as they are stored (no repair of the data): the orientation (tag 274) and
// the capture time (DateTimeOriginal, tag 36867), from the primary image's
// directories only, not the thumbnail's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::imaging {

struct ExifTags {
  std::optional<std::uint32_t> orientation;       // any stored number
  std::optional<std::string> date_time_original;  // the stored text
};

// None when the data is damaged or libexif runs out of memory: a partly read
// block is not trusted.
std::optional<ExifTags> read_exif_tags(std::string_view tiff);

}  // namespace zelt::imaging
