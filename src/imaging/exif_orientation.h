#pragma once
// Which way up a picture is meant to be seen, by its EXIF orientation: a
// camera stores its pixels as the sensor read them and the turn in EXIF.
#include <string_view>

#include "imaging/exif_tags.h"

namespace zelt::imaging {

// The stored orientation when it is 1 to 8; 1 for any other value or none.
int orientation_of(const ExifTags& tags);

// A picture file's orientation from its EXIF block (exif_block.h); 1 when it
// has none or a damaged one.
int picture_orientation(std::string_view file_bytes);

}  // namespace zelt::imaging
