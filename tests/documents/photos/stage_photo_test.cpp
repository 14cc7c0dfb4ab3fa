/*
 * Stages photos of several formats and checks the page and thumbnail JPEGs that come out, by size,
 * orientation, capture time and coding. Inputs are built in memory, written to a temporary folder
 * and passed to stage_photo, whose files are then read back with libjpeg or the decoder.
 * jpeg_traits looks only at the header and markers, while the tests on turning compare pixels.
 * Failures are compared as text through refusal. The size and time rules are also tested alone, so
 * a wrong size can be traced to the arithmetic or to the staging.
 */
#include <gtest/gtest.h>

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/files.h"
#include "documents/photos/fit_image_within.h"
#include "documents/photos/photo_metadata.h"
#include "documents/photos/stage_photo.h"
#include "imaging/jpeg_decode.h"
#include "imaging/jpeg_errors.h"
#include "support/photo_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

// What libjpeg sees of a written file.
struct JpegTraits {
  bool read = false;
  // Starts at the value the tests reject, as `app1` does, so a file whose header could not be read
  // does not pass by its defaults.
  bool progressive = true;
  bool jfif = false;
  bool app1 = true;
  int components = 0;
  bool full_sampling = false;
  std::uint32_t width = 0, height = 0;
};

// A fatal libjpeg error jumps back to the setjmp line, which then returns false. The decompressor
// and the traits belong to the caller, so they outlive the jump and can still be released or read.
// No local with a destructor may be added here, since the jump would pass over it.
bool read_traits(jpeg_decompress_struct& info, imaging::JpegErrors& errors, const std::string& bytes, JpegTraits& t) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  // Only APP1, the segment that carries EXIF, is kept, so a non-empty marker list below means that
  // one was present.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  t.progressive = info.progressive_mode;
  t.jfif = info.saw_JFIF_marker;
  t.app1 = info.marker_list != nullptr;
  t.components = info.num_components;
  // Stays true only if each component has sampling factors 1 × 1, that is, colour is stored at the
  // full resolution of the brightness.
  t.full_sampling = true;
  for (int c = 0; c < info.num_components; ++c)
    t.full_sampling &= info.comp_info[c].h_samp_factor == 1 && info.comp_info[c].v_samp_factor == 1;
  t.width = info.image_width;
  t.height = info.image_height;
  return true;
}

JpegTraits jpeg_traits(const fs::path& file) {
  const std::string bytes = read_file_or_throw(file);
  jpeg_decompress_struct info{};
  imaging::JpegErrors errors;
  // The error handler must be in place before jpeg_create_decompress, which can itself report an
  // error.
  info.err = imaging::install_jpeg_errors(errors);
  JpegTraits t;
  t.read = read_traits(info, errors, bytes, t);
  // Runs after a failed read too; `info` starts zeroed, so this holds even if the error came
  // before anything was allocated.
  jpeg_destroy_decompress(&info);
  // Baseline: a start-of-frame 0 marker, standard Huffman coding.
  t.progressive |= bytes.find("\xFF\xC0") == std::string::npos;
  return t;
}

// Gives "staged" when nothing was refused, so a photo that is wrongly accepted fails the
// comparison.
std::string refusal(const fs::path& src, const fs::path& dir, const std::string& stem) {
  try {
    documents::stage_photo(src, dir, stem);
  } catch (const AppError& e) {
    return e.display();
  }
  return "staged";
}

TEST(FitImageWithinTest, TheSizesFollowTheSinglePrecisionBoxThenTheDoubleRatio) {
  struct Case {
    std::uint32_t w, h, limit, out_w, out_h;
  };
  // For 3000 × 2001 within 2200 the box is 2200 × 1467, as 2001 × 2200 / 3000 = 1467.4. The
  // cut-off height is now the tighter side, and 3000 × 1467 / 2001 = 2199.4 gives a width of 2199,
  // not 2200. Sizes already within the limit stay as they are.
  const Case cases[] = {
      {3000, 2001, 2200, 2199, 1467}, {3024, 4032, 2200, 1650, 2200}, {1650, 2200, 320, 240, 320},
      {1200, 900, 2200, 1200, 900},   {1200, 900, 320, 320, 240},     {2200, 10, 2200, 2200, 10},
      {2199, 1467, 320, 319, 213},
  };
  for (const auto& c : cases) {
    const auto size = documents::fitted_size(c.w, c.h, c.limit);
    EXPECT_EQ(size.width, c.out_w) << c.w << " × " << c.h;
    EXPECT_EQ(size.height, c.out_h) << c.w << " × " << c.h;
  }
}

TEST(TakenAtTest, TheStoredTimeBecomesNineteenCharacters) {
  EXPECT_EQ(documents::taken_at_from("2023:05:01 12:34:56"), "2023-05-01T12:34:56");
  // Spaces around the value and the fraction of a second are dropped; the next value lacks its
  // seconds and gives no time at all.
  EXPECT_EQ(documents::taken_at_from("  2023:05:01 12:34:56.123 "), "2023-05-01T12:34:56");
  EXPECT_EQ(documents::taken_at_from("2023:05:01 12:34"), std::nullopt);
  EXPECT_EQ(documents::taken_at_from(""), std::nullopt);
}

TEST(StagePhotoTest, PhotosBecomeUprightPagesAndThumbnailsOfTheRightSizes) {
  testing::TempDir dir;
  const auto photo = [&](const std::string& name, const std::string& bytes) {
    write_file_atomic(dir / name, bytes);
    return dir / name;
  };
  const std::string dated = testing::exif_tiff(ExifFields{6, "2023:05:01 12:34:56"});
  struct Case {
    fs::path src;
    std::uint32_t width, height, thumb_w, thumb_h;
    std::optional<std::string> taken_at;
  };
  // The phone photo is stored as 4032 × 3024 with orientation 6, so it is turned to 3024 × 4032
  // before it is fitted to 1650 × 2200. Orientations 0 and 9 lie outside EXIF's 1 to 8 and turn
  // nothing. The EXIF block cut to 16 bytes costs the photo its turn and its time but does not
  // stop the staging. Small photos are not enlarged.
  const Case cases[] = {
      {photo("phone.jpg", testing::jpeg_with_exif(testing::pattern_image(4032, 3024, 3), dated, 80)), 1650, 2200, 240,
       320, "2023-05-01T12:34:56"},
      {photo("scan.PNG", testing::png_file(testing::pattern_image(1200, 900, 4))), 1200, 900, 320, 240, std::nullopt},
      {photo("wide.jpeg", testing::jpeg_file(testing::pattern_image(3000, 2001, 3))), 2199, 1467, 319, 213,
       std::nullopt},
      {photo("zero.jpg", testing::jpeg_with_exif(testing::pattern_image(400, 300, 3),
                                                 testing::exif_tiff(ExifFields{0, std::nullopt}))),
       400, 300, 320, 240, std::nullopt},
      {photo("nine.jpg", testing::jpeg_with_exif(testing::pattern_image(400, 300, 3),
                                                 testing::exif_tiff(ExifFields{9, std::nullopt}))),
       400, 300, 320, 240, std::nullopt},
      {photo("damaged.jpg", testing::jpeg_with_exif(testing::pattern_image(400, 300, 3), dated.substr(0, 16))), 400,
       300, 320, 240, std::nullopt},
      {photo("phone.webp", testing::webp_with_exif(testing::pattern_image(300, 400, 3), dated)), 400, 300, 320, 240,
       "2023-05-01T12:34:56"},
  };
  for (const auto& c : cases) {
    const fs::path staging = dir / "photo-staging" / "s1";
    // Folder and stem are the same for each row, so every call after the first also has to replace
    // the files already there.
    const auto staged = documents::stage_photo(c.src, staging, "p");
    EXPECT_EQ(staged.width, c.width) << c.src;
    EXPECT_EQ(staged.height, c.height) << c.src;
    EXPECT_EQ(staged.taken_at, c.taken_at) << c.src;
    EXPECT_EQ(staged.page_path, (staging / "p.jpg").string());
    EXPECT_EQ(staged.thumb_path, (staging / "p.thumb.jpg").string());
    const auto page = jpeg_traits(staging / "p.jpg");
    const auto thumb = jpeg_traits(staging / "p.thumb.jpg");
    for (const auto& t : {page, thumb}) {
      EXPECT_TRUE(t.read) << c.src;
      EXPECT_FALSE(t.progressive) << c.src;
      EXPECT_TRUE(t.jfif) << c.src;
      // The source's EXIF must not be carried over: the pixels are already upright, and a viewer
      // obeying the old orientation would turn them again.
      EXPECT_FALSE(t.app1) << c.src;
      // The PNG has four channels and still has to come out with three.
      EXPECT_EQ(t.components, 3) << c.src;
      EXPECT_TRUE(t.full_sampling) << c.src;
    }
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);
    EXPECT_EQ(thumb.width, c.thumb_w) << c.src;
    EXPECT_EQ(thumb.height, c.thumb_h) << c.src;
  }
}

TEST(StagePhotoTest, AQuarterTurnByExifPutsTheLeftEdgeOnTop) {
  testing::TempDir dir;
  write_file_atomic(dir / "turn.jpg",
                    testing::jpeg_with_exif(testing::halves_image(64, 48), testing::exif_tiff(ExifFields{6, {}})));
  documents::stage_photo(dir / "turn.jpg", dir / "out", "t");
  const auto page = imaging::decode_jpeg(read_file_or_throw(dir / "out" / "t.jpg"));
  ASSERT_EQ(page.width, 48u);
  ASSERT_EQ(page.height, 64u);
  // Sampled 4 pixels from the edge, in the middle of the width. The limit of 150 leaves room for
  // JPEG loss and still tells red from blue.
  EXPECT_GT(testing::pixel_at(page, 24, 4).r, 150);  // red was on the left
  EXPECT_GT(testing::pixel_at(page, 24, 60).b, 150);
}

TEST(StagePhotoTest, AHeicIsTurnedByItsOwnRotationOnceAndKeepsItsCaptureTime) {
  testing::TempDir dir;
  // Rotation box and EXIF both say a quarter turn, as a phone writes them.
  write_file_atomic(dir / "phone.HEIC", testing::heic_file(testing::halves_image(64, 48), 6,
                                                           testing::exif_tiff(ExifFields{6, "2023:05:01 12:34:56"})));
  const auto staged = documents::stage_photo(dir / "phone.HEIC", dir / "out", "h");
  // Applying both the rotation box and the EXIF value would make a half turn and give 64 × 48
  // again.
  EXPECT_EQ(staged.width, 48u);
  EXPECT_EQ(staged.height, 64u);
  EXPECT_EQ(staged.taken_at, "2023-05-01T12:34:56");
  const auto page = imaging::decode_jpeg(read_file_or_throw(dir / "out" / "h.jpg"));
  EXPECT_GT(testing::pixel_at(page, 24, 4).r, 150);
  EXPECT_GT(testing::pixel_at(page, 24, 60).b, 150);
  // Nothing is left in the temporary folder: libheif works in the process.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_EQ(entry.path().filename().string().rfind("zelt-heic-", 0), std::string::npos);
}

TEST(StagePhotoTest, UnreadablePhotosAndBadStemsAreRefusedWithTheirSentences) {
  testing::TempDir dir;
  write_file_atomic(dir / "x.jpg", "this is a text file");
  const std::string heic = testing::heic_file(testing::halves_image(64, 48), 1, std::nullopt);
  write_file_atomic(dir / "damaged.heic", heic.substr(0, 40));
  write_file_atomic(dir / "good.jpg", testing::jpeg_file(testing::pattern_image(40, 30, 3)));
  // The header alone claims this size, so the refusal has to come from the stated dimensions.
  write_file_atomic(dir / "huge.png", testing::png_claiming_size(100000, 100000));
  const fs::path out = dir / "out";
  EXPECT_EQ(refusal(dir / "damaged.heic", out, "d").rfind("HEIC conversion failed: ", 0), 0u)
      << refusal(dir / "damaged.heic", out, "d");
  // No such file exists, so the ending .heif alone selects the HEIC sentence; missing.jpg below
  // gets the general one.
  EXPECT_EQ(refusal(dir / "missing.heif", out, "d").rfind("HEIC conversion failed: ", 0), 0u);
  EXPECT_EQ(refusal(dir / "x.jpg", out, "x").rfind("Could not read the photo: ", 0), 0u);
  EXPECT_EQ(refusal(dir / "missing.jpg", out, "x"), "Could not read the photo: No such file or directory (os error 2)");
  EXPECT_EQ(refusal(dir / "huge.png", out, "x"), "Could not read the photo: image too large (100000 × 100000)");
  const fs::path untouched = dir / "never";
  // Stems with a separator or ".." could lead out of the folder. They are refused before anything
  // is created, hence the check that the target folder does not exist.
  for (const char* stem : {"../x", "a/b", "a\\b", ".."}) {
    EXPECT_EQ(refusal(dir / "good.jpg", untouched, stem), std::string("Invalid filename: ") + stem);
    EXPECT_FALSE(fs::exists(untouched)) << stem;
  }
  EXPECT_FALSE(fs::exists(dir / "x.jpg.jpg"));
}

}  // namespace
}  // namespace zelt
