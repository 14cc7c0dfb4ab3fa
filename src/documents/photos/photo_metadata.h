#pragma once
// What a photo's EXIF data tells its staging: how to turn it upright and when
// it was taken. EXIF is best effort: no block, a damaged one or odd values
// leave orientation 1 and no time.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::documents {

struct PhotoMetadata {
  int orientation = 1;              // 1 to 8
  std::optional<std::string> taken_at;  // "YYYY-MM-DDTHH:MM:SS"
};

// From TIFF data (exif_block.h).
PhotoMetadata photo_metadata(const std::optional<std::string>& exif);

// The stored DateTimeOriginal as `taken_at`: trimmed of white space, every
// space a "T", every colon among the first 10 bytes a "-", then its first 19
// bytes; none when shorter.
std::optional<std::string> taken_at_from(std::string_view date_time_original);

}  // namespace zelt::documents
