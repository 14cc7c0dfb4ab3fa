/*
 * Checks how encoded pictures are recognised and turned into an Image, and how decoding ends on
 * damaged or oversized input. Pattern pictures are encoded, by the PNG encoder or by fixtures, and
 * decoded again: PNG and lossless WebP have to match byte for byte, JPEG only within a tolerance.
 * Refusals arrive as ImageError, and its text is compared where the wording matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "imaging/decode_image.h"
#include "imaging/image_kind.h"
#include "imaging/jpeg_decode.h"
#include "imaging/png_decode.h"
#include "imaging/png_encode.h"
#include "imaging/webp_decode.h"
#include "support/picture_fixtures.h"

namespace zelt {
namespace {

using imaging::Image;
using imaging::ImageKind;

TEST(ImageKindTest, TheFirstBytesTellTheFormat) {
  struct Case {
    std::string bytes;
    std::optional<ImageKind> kind;
  };
  // Strings with a NUL inside need their explicit length: a plain literal would end at the first
  // NUL and cut the RIFF cases to 5 bytes. Neighbouring cases mark the fewest bytes that settle a
  // format: four for PNG, three for JPEG, and thirteen for WebP, one more than RIFF, the size and
  // WEBP take up.
  const Case cases[] = {
      {std::string("\x89PNG", 4), ImageKind::Png},
      {std::string("\x89PN", 3), std::nullopt},
      {std::string("\xFF\xD8\xFF", 3), ImageKind::Jpeg},
      {std::string("\xFF\xD8", 2), std::nullopt},
      {std::string("RIFF\x10\0\0\0WEBPV", 13), ImageKind::Webp},
      {std::string("RIFF\x10\0\0\0WEBP", 12), std::nullopt},
      {std::string("RIFF\x10\0\0\0WAVEf", 13), std::nullopt},
      {testing::wmf_like_blob(), std::nullopt},
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(imaging::sniff_image_kind(c.bytes), c.kind) << c.bytes.size();
}

TEST(PngCodecTest, EveryLayoutComesBackInItsOwnLayoutAndBits) {
  for (int channels = 1; channels <= 4; ++channels)
    for (int bits : {8, 16}) {
      SCOPED_TRACE(::testing::Message() << channels << " channels, " << bits << " bits");
      const Image source = testing::pattern_image(37, 23, channels, bits);
      const Image back = imaging::decode_png(imaging::encode_png_image(source));
      EXPECT_EQ(back.width, 37u);
      EXPECT_EQ(back.height, 23u);
      EXPECT_EQ(back.channels, channels);
      EXPECT_EQ(back.bit_depth, bits);
      EXPECT_EQ(back.pixels, source.pixels);
    }
}

TEST(JpegCodecTest, APhotographDecodesToItsSizeAndColours) {
  const Image source = testing::pattern_image(640, 48, 3);
  const Image back = imaging::decode_jpeg(testing::jpeg_file(source, 95));
  ASSERT_EQ(back.width, 640u);
  ASSERT_EQ(back.height, 48u);
  EXPECT_EQ(back.channels, 3);
  // JPEG loses detail, so a colour may be off by up to 24. The size is asserted first because
  // (300, 30) has to lie inside the decoded picture.
  const auto want = testing::pixel_at(source, 300, 30), got = testing::pixel_at(back, 300, 30);
  EXPECT_NEAR(got.r, want.r, 24);
  EXPECT_NEAR(got.g, want.g, 24);
  EXPECT_NEAR(got.b, want.b, 24);
  const Image grey = imaging::decode_jpeg(testing::jpeg_file(testing::pattern_image(64, 8, 1)));
  EXPECT_EQ(grey.channels, 1);
}

TEST(WebpCodecTest, LosslessPicturesKeepTheirPixelsAndTheirAlpha) {
  for (int channels : {3, 4}) {
    // Not const, since the expected colours are zeroed below wherever alpha is 0, before the bytes
    // are compared.
    Image source = testing::pattern_image(50, 30, channels);
    const Image back = imaging::decode_webp(testing::webp_file(source));
    EXPECT_EQ(back.channels, channels);
    // The encoder drops the colour of fully transparent pixels.
    if (channels == 4)
      for (std::size_t i = 0; i < source.pixels.size(); i += 4)
        if (source.pixels[i + 3] == 0) source.pixels[i] = source.pixels[i + 1] = source.pixels[i + 2] = 0;
    EXPECT_EQ(back.pixels, source.pixels) << channels;
  }
}

TEST(HostilePictureTest, AHeaderClaimingAHugePictureIsRefusedBeforeAnythingIsAllocated) {
  // 100,000 × 100,000 RGB would be 30 GB; the file is 57 bytes.
  try {
    imaging::decode_image(testing::png_claiming_size(100'000, 100'000), ImageKind::Png);
    // FAIL returns from the test and throws no ImageError, so the catch cannot take a decoded
    // picture for a refusal.
    FAIL() << "decoded";
  } catch (const imaging::ImageError& e) {
    EXPECT_STREQ(e.what(), "image too large (100000 × 100000)");
  }
  // Just inside the budget the same header gets as far as its (missing) pixels.
  try {
    imaging::decode_png(testing::png_claiming_size(1000, 1000));
    FAIL() << "decoded";
  } catch (const imaging::ImageError& e) {
    EXPECT_STRNE(e.what(), "image too large (1000 × 1000)");
  }
}

TEST(HostilePictureTest, AProgressiveJpegOfVeryManyScansIsStopped) {
  EXPECT_NO_THROW(imaging::decode_jpeg(testing::many_scans_jpeg(1000)));
  // The two counts alone would also accept a limit of 1100; the message is what fixes it at 1000.
  try {
    imaging::decode_jpeg(testing::many_scans_jpeg(1200));
    FAIL() << "decoded";
  } catch (const imaging::ImageError& e) {
    EXPECT_STREQ(e.what(), "the JPEG has more than 1000 scans");
  }
}

TEST(HostilePictureTest, BrokenFilesFailWithTheDecodersText) {
  const std::string png = imaging::encode_png_image(testing::pattern_image(20, 20, 3));
  const std::string jpeg = testing::jpeg_file(testing::pattern_image(20, 20, 3));
  const std::string webp = testing::webp_file(testing::pattern_image(20, 20, 3));
  struct Case {
    std::string bytes;
    ImageKind kind;
  };
  // The three JPEG bytes and the four PNG bytes are just enough for sniff_image_kind to name the
  // format, yet they hold no picture.
  const Case cases[] = {
      {png.substr(0, png.size() / 2), ImageKind::Png},
      {std::string("\x89PNG", 4), ImageKind::Png},
      {jpeg.substr(0, 3), ImageKind::Jpeg},
      {webp.substr(0, 20), ImageKind::Webp},
  };
  for (const auto& c : cases) {
    try {
      imaging::decode_image(c.bytes, c.kind);
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
      ADD_FAILURE() << "decoded " << c.bytes.size() << " bytes";
    } catch (const imaging::ImageError& e) {
      EXPECT_STRNE(e.what(), "");
    }
  }
}

}  // namespace
}  // namespace zelt
