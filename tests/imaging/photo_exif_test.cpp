/*
 * Checks the way from a photo file to an upright picture: find_exif_block cuts the EXIF block out
 * of its container, read_exif_tags reads orientation and date from that block, and
 * apply_exif_orientation turns the pixels. Both reading steps return an empty optional when there
 * is nothing usable, so the tests assert a result before they look inside it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "imaging/exif_block.h"
#include "imaging/exif_tags.h"
#include "imaging/orientation.h"
#include "support/photo_fixtures.h"
#include "support/picture_fixtures.h"

namespace zelt {
namespace {

using testing::ExifFields;

TEST(PhotoExifTest, EachContainerGivesItsBlockAndLibexifReadsTheTwoTags) {
  const std::string tiff = testing::exif_tiff(ExifFields{6, "2023:05:01 12:34:56"});
  const auto picture = testing::pattern_image(40, 30, 3);
  struct Case {
    const char* container;
    std::string file;
  };
  // The same block goes into three containers and also stands alone, since a TIFF file is itself
  // such a block and has to come back whole.
  const Case cases[] = {
      {"jpeg", testing::jpeg_with_exif(picture, tiff)},
      {"png", testing::png_with_exif(picture, tiff)},
      {"webp", testing::webp_with_exif(picture, tiff)},
      {"tiff", tiff},
  };
  for (const auto& c : cases) {
    const auto block = imaging::find_exif_block(c.file);
    ASSERT_TRUE(block) << c.container;
    EXPECT_EQ(*block, tiff) << c.container;
    const auto tags = imaging::read_exif_tags(*block);
    ASSERT_TRUE(tags) << c.container;
    EXPECT_EQ(tags->orientation, 6u) << c.container;
    EXPECT_EQ(tags->date_time_original, "2023:05:01 12:34:56") << c.container;
  }
}

TEST(PhotoExifTest, FilesWithoutABlockAndDamagedBlocksGiveNothingToTrust) {
  const auto picture = testing::pattern_image(40, 30, 3);
  EXPECT_FALSE(imaging::find_exif_block(testing::jpeg_file(picture)));
  EXPECT_FALSE(imaging::find_exif_block(testing::png_file(picture)));
  EXPECT_FALSE(imaging::find_exif_block(testing::webp_file(picture)));
  EXPECT_FALSE(imaging::find_exif_block("not a picture"));
  const std::string whole = testing::exif_tiff(ExifFields{6, "2023:05:01 12:34:56"});
  // A TIFF header is a byte order, the number 42 (an asterisk) and the offset of the first
  // directory. In the second string the letters "garb" are read as that offset, over 1.7 billion
  // in a block of 32 bytes. The fourth has a plus sign, 43, where 42 belongs. Explicit lengths
  // keep the NUL bytes in.
  const std::string damaged[] = {
      "",
      std::string("MM\0*garbage that is no directory", 32),
      std::string("MM\0*\0\0\0\x08\0\x05garbage", 17),  // five entries announced, none there
      std::string("II+\0\x08\0\0\0\0\0", 10),
      whole.substr(0, 16),  // the orientation's directory cut short
  };
  for (const auto& block : damaged) EXPECT_FALSE(imaging::read_exif_tags(block)) << block.size();
  // Stored values come back as stored: the photo's rules judge them.
  const auto odd = imaging::read_exif_tags(testing::exif_tiff(ExifFields{9, std::nullopt}));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->orientation, 9u);
  // A missing date empties only its own field; the orientation beside it is still delivered.
  EXPECT_FALSE(odd->date_time_original);
}

TEST(PhotoOrientationTest, TheEightOrientationsComeOutUpright) {
  // A 3 × 2 picture of six distinct grey values, read row by row.
  imaging::Image image;
  image.width = 3;
  image.height = 2;
  image.channels = 1;
  image.pixels = {1, 2, 3, 4, 5, 6};
  struct Case {
    int orientation;
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
  };
  // Orientation 6 is a quarter turn clockwise: the left column 1, 4 read upwards becomes the top
  // row 4, 1, and 3 × 2 becomes 2 × 3. Values 5 to 8 swap the sides. 0 and 9 lie outside EXIF's
  // range of 1 to 8 and leave the picture as it was.
  const Case cases[] = {
      {1, 3, 2, {1, 2, 3, 4, 5, 6}}, {2, 3, 2, {3, 2, 1, 6, 5, 4}}, {3, 3, 2, {6, 5, 4, 3, 2, 1}},
      {4, 3, 2, {4, 5, 6, 1, 2, 3}}, {5, 2, 3, {1, 4, 2, 5, 3, 6}}, {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}}, {8, 2, 3, {3, 6, 2, 5, 1, 4}}, {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {9, 3, 2, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    const auto out = imaging::apply_exif_orientation(image, c.orientation);
    EXPECT_EQ(out.width, c.width) << c.orientation;
    EXPECT_EQ(out.height, c.height) << c.orientation;
    EXPECT_EQ(out.pixels, c.pixels) << c.orientation;
  }
}

}  // namespace
}  // namespace zelt
