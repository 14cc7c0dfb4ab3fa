/*
 * Checks the steps that make a picture ready to send: scaling it down to a width, laying
 * transparency on white, and choosing between PNG and JPEG. The height follows from
 * proportional_height, and encode_transfer_image returns the bytes together with their media type.
 * Encoding failures surface as AppError, with a text that names the encoder.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "imaging/jpeg_decode.h"
#include "imaging/jpeg_on_white.h"
#include "imaging/png_decode.h"
#include "imaging/resize.h"
#include "imaging/transfer_image.h"
#include "support/picture_fixtures.h"

namespace zelt {
namespace {

using imaging::Image;

TEST(ProportionalHeightTest, HeightsRoundToTheNearestPixelHalvesUpAndNeverReachZero) {
  struct Case {
    std::uint32_t width, height, to, expect;
  };
  // The height is height × to ÷ width, so 3000 × 1050 ÷ 4000 gives 787.5. The case of 2.5 tells
  // halves up from rounding halves to even, which would give 2.
  const Case cases[] = {
      {4000, 3000, 1050, 788},  // 787.5
      {3000, 100, 2400, 80},    {300, 1, 100, 1},   // 0.33 → at least 1
      {200, 3, 100, 2},         // 1.5 → 2
      {200, 5, 100, 3},         // 2.5 → 3
      {3, 1, 1, 1},             {7, 10, 2, 3},       // 2.857
  };
  for (const auto& c : cases)
    EXPECT_EQ(imaging::proportional_height(c.width, c.height, c.to), c.expect) << c.width << "×" << c.height;
}

TEST(ResizeTest, PicturesShrinkToTheWidthInTheirOwnLayoutWithAlphaKept) {
  for (int channels = 1; channels <= 4; ++channels)
    for (int bits : {8, 16}) {
      const Image source = testing::pattern_image(400, 100, channels, bits);
      const Image out = imaging::scale_down_to_width(source, 100, imaging::ResizeFilter::Triangle);
      EXPECT_EQ(out.width, 100u);
      EXPECT_EQ(out.height, 25u);
      EXPECT_EQ(out.channels, channels);
      EXPECT_EQ(out.bit_depth, bits);
      // An assert, because pixel_at reads from this buffer next.
      ASSERT_EQ(out.pixels.size(), out.row_bytes() * 25);
      if (source.has_alpha()) {
        // The transparent top-left quarter stays transparent, the rest opaque.
        EXPECT_EQ(testing::pixel_at(out, 5, 2).a, 0);
        // At a scale of 4 this pixel comes from around (360, 80), far from the transparent
        // quarter. 255 is expected for 16-bit pictures too, so pixel_at has to report alpha on the
        // 8-bit scale.
        EXPECT_EQ(testing::pixel_at(out, 90, 20).a, 255);
      }
    }
  // A picture already narrower than the target is not enlarged: its pixels come back unchanged.
  const Image narrow = testing::pattern_image(80, 10, 3);
  EXPECT_EQ(imaging::scale_down_to_width(narrow, 100, imaging::ResizeFilter::CatmullRom).pixels, narrow.pixels);
}

TEST(JpegOnWhiteTest, PixelsAreLaidOnWhiteWithWholeNumbers) {
  Image image;
  image.width = 4;
  image.height = 1;
  image.channels = 4;
  // Four pixels with alpha 0, 255, 128 and 1. For the third, red is (200 × 128 + 255 × 127) ÷ 255
  // = 227.4, kept as 227; the last shows that an alpha of 1 already darkens white to 254.
  image.pixels = {10, 20, 30, 0, 10, 20, 30, 255, 200, 100, 0, 128, 0, 0, 0, 1};
  const Image out = imaging::composite_on_white(image);
  // (c × a + 255 × (255 − a)) ÷ 255
  EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{255, 255, 255, 10, 20, 30, 227, 177, 127, 254, 254, 254}));
  EXPECT_EQ(out.channels, 3);
}

TEST(TransferImageTest, SmallPngsStayPngAndLargeOnesBecomeJpegOnWhite) {
  const Image small = testing::pattern_image(300, 200, 4);
  const auto png = imaging::encode_transfer_image(small, false);
  EXPECT_EQ(png.media_type, "image/png");
  EXPECT_EQ(imaging::decode_png(png.bytes).pixels, small.pixels);

  // Noise hardly compresses, so its 960,000 bytes of pixels cannot become a small PNG.
  const Image noise = testing::noise_image(600, 400, 4);
  const auto jpeg = imaging::encode_transfer_image(noise, false);
  EXPECT_EQ(jpeg.media_type, "image/jpeg");
  const Image back = imaging::decode_jpeg(jpeg.bytes);
  // Has to come out white from the transparent part; 250 instead of 255 leaves room for JPEG's
  // loss.
  const auto white = testing::pixel_at(back, 100, 200);
  EXPECT_GE(white.r, 250);
  EXPECT_GE(white.g, 250);
  EXPECT_GE(white.b, 250);

  const auto preferred = imaging::encode_transfer_image(testing::pattern_image(30, 20, 3), true);
  EXPECT_EQ(preferred.media_type, "image/jpeg");
  EXPECT_EQ(preferred.bytes.substr(0, 3), "\xFF\xD8\xFF");
}

TEST(TransferImageTest, APictureWithoutPixelsFailsInTheEncoderNotTheProcess) {
  // Scaling to a width of 0 does not throw; it hands on an empty picture, and the encoder is where
  // the error has to arise.
  const Image none = imaging::scale_down_to_width(testing::pattern_image(30, 20, 4), 0, imaging::ResizeFilter::Triangle);
  EXPECT_EQ(none.width, 0u);
  struct Case {
    bool prefer_jpeg;
    const char* starts;
  };
  for (const auto& c : {Case{false, "PNG encode failed: "}, Case{true, "JPEG encode failed: "}}) {
    try {
      imaging::encode_transfer_image(none, c.prefer_jpeg);
      ADD_FAILURE() << "encoded";
    } catch (const AppError& e) {
      // rfind from position 0 finds the text only at the very start, so this is a prefix test that
      // leaves the encoder's own words open.
      EXPECT_EQ(e.message().rfind(c.starts, 0), 0u) << e.message();
    }
  }
  // JPEG's own limit on a side.
  Image wide;
  // JPEG stores a side in 16 bits, so 65,535 is the most it can state.
  wide.width = 70'000;
  wide.height = 1;
  wide.channels = 3;
  // Comes after width and channels are set, as the length of a row depends on them; with a height
  // of 1, one row is the whole picture.
  wide.pixels.assign(wide.row_bytes(), 255);
  EXPECT_THROW(imaging::encode_jpeg_on_white(wide), AppError);
}

}  // namespace
}  // namespace zelt
