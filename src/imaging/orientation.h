#pragma once
// Pictures turned and mirrored in memory, in any layout: the clockwise turns
// of the photo document's pages and the eight orientations EXIF names.
#include "imaging/image.h"

namespace zelt::imaging {

// `quarter_turns` clockwise, 0 to 3; one and three swap width and height.
Image turn_clockwise(const Image& image, int quarter_turns);
Image mirror_left_right(const Image& image);
Image mirror_top_bottom(const Image& image);

// EXIF orientation 1 to 8 made upright: 2 mirror left-right, 3 turn 180°,
// 4 mirror top-bottom, 5 turn 90° then mirror left-right, 6 turn 90°, 7 turn
// 270° then mirror left-right, 8 turn 270° (clockwise). Any other value is 1.
Image apply_exif_orientation(Image image, int orientation);

}  // namespace zelt::imaging
