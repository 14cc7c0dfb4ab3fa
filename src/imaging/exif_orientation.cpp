/*
 * Turns EXIF data into an orientation from 1 to 8, with 1 standing in whenever a step finds
 * nothing usable.
 */
#include "imaging/exif_orientation.h"

#include "imaging/exif_block.h"

namespace zelt::imaging {

int orientation_of(const ExifTags& tags) {
  // Checked before the narrowing to int: 6 stays 6, while 0 and 9 give 1.
  if (tags.orientation && *tags.orientation >= 1 && *tags.orientation <= 8) return static_cast<int>(*tags.orientation);
  return 1;
}

int picture_orientation(std::string_view file_bytes) {
  const auto block = find_exif_block(file_bytes);
  if (!block) return 1;
  const auto tags = read_exif_tags(*block);
  return tags ? orientation_of(*tags) : 1;
}

}  // namespace zelt::imaging
