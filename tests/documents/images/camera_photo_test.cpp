// A camera stores a portrait photo as its sensor read it, on its side, and
// says in EXIF which way is up. The picture of an image document is shown
// upright, as photo staging turns it.
#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "core/files.h"
#include "documents/images/render_document_image.h"
#include "documents/photos/stage_photo.h"
#include "imaging/jpeg_decode.h"
#include "imaging/png_decode.h"
#include "support/office_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/photo_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"
#include "support/written_documents.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Keeps the answer beside the decoded picture, so a test can check the stated size and the real
// pixels.
struct Shown {
  documents::DocImage answer;
  imaging::Image picture;
};

Shown show(const fs::path& file, std::uint32_t max_width = 1050, const std::string& ref = "self") {
  testing::TempDir empty;
  // PDFium is pointed at an empty folder: pictures must be shown without it.
  testing::TestPdfium pdfium({empty.path()});
  Shown s{documents::render_document_image(pdfium.access, std::nullopt, file, ref, max_width), {}};
  const auto bytes = base64_decode(s.answer.data_base64);
  // Throws because gtest's ASSERT macros work only in functions that return void.
  if (!bytes) throw std::runtime_error("not Base64");
  s.picture = s.answer.media_type == "image/png" ? imaging::decode_png(*bytes) : imaging::decode_jpeg(*bytes);
  return s;
}

// The bounds are wide because JPEG does not keep colours exactly.
bool reddish(const testing::Rgba& p) { return p.r > 150 && p.b < 100; }
bool bluish(const testing::Rgba& p) { return p.b > 150 && p.r < 100; }

TEST(CameraPhotoTest, ACameraPhotoOfOrientationSixIsShownUprightAsItIsStaged) {
  const fs::path photo = testing::written_document("portrait-photo.jpg");
  const Shown shown = show(photo);
  EXPECT_EQ(shown.answer.media_type, "image/jpeg");
  // A wrong size ends the test here, before pixels are read at places that need 48 × 64.
  ASSERT_EQ(shown.answer.width, 48u);  // stored 64 × 48
  ASSERT_EQ(shown.answer.height, 64u);
  EXPECT_EQ(shown.picture.width, 48u);
  // The stored left half (red) is the top once turned a quarter clockwise.
  EXPECT_TRUE(reddish(testing::pixel_at(shown.picture, 24, 4)));
  // The stored right half is blue and ends up at the bottom, so y = 60 of 64 lies well inside it.
  EXPECT_TRUE(bluish(testing::pixel_at(shown.picture, 24, 60)));

  testing::TempDir dir;
  // Staging turns the photo by a separate call and writes p.jpg, which must agree with the shown
  // picture in size and in which end is red.
  documents::stage_photo(photo, dir / "staging", "p");
  const auto staged = imaging::decode_jpeg(read_file_or_throw(dir / "staging" / "p.jpg"));
  EXPECT_EQ(staged.width, shown.answer.width);
  EXPECT_EQ(staged.height, shown.answer.height);
  EXPECT_TRUE(reddish(testing::pixel_at(staged, 24, 4)));

  // Turned first, then scaled to the width asked for.
  const Shown narrow = show(photo, 24);
  // Turning 64 × 48 gives 48 × 64, and half of that is 24 × 32. Scaling to 24 first would give 24
  // × 18 and, once turned, a width of 18.
  EXPECT_EQ(narrow.answer.width, 24u);
  EXPECT_EQ(narrow.answer.height, 32u);
  EXPECT_TRUE(reddish(testing::pixel_at(narrow.picture, 12, 2)));
}

TEST(CameraPhotoTest, EveryPictureKindIsTurnedByItsExifAndPicturesInsideDocumentsAreNot) {
  // Red on the left and blue on the right, so one pixel is enough to tell which way the picture
  // was turned.
  const auto halves = testing::halves_image(64, 48);
  const auto quarter = testing::exif_tiff(testing::ExifFields{6, {}});
  testing::TempDir dir;
  write_file_atomic(dir / "turned.png", testing::png_with_exif(halves, quarter));
  write_file_atomic(dir / "turned.webp", testing::webp_with_exif(halves, quarter));
  write_file_atomic(dir / "upside-down.jpg", testing::jpeg_with_exif(halves, testing::exif_tiff({3, {}})));
  // EXIF defines orientations 1 to 8, so 9 stands for a value to be ignored.
  write_file_atomic(dir / "odd.jpg", testing::jpeg_with_exif(halves, testing::exif_tiff({9, {}})));
  write_file_atomic(dir / "plain.png", testing::png_file(halves));
  // This JPEG carries orientation 6 like the turned files, so the different result comes from its
  // being inside a document.
  testing::write_zip(dir / "letter.docx", {{"word/media/photo.jpg", testing::jpeg_with_exif(halves, quarter)}});
  struct Case {
    const char* story;
    const char* file;
    const char* ref;
    std::uint32_t width, height;
    std::uint32_t red_x, red_y;  // where the stored left edge's red shows
  };
  // The red is looked for where the stored point (4, 24) lands: a quarter turn clockwise brings it
  // to about (24, 4), a half turn to about (60, 24), and an unturned picture leaves it in place.
  // Only the quarter turn swaps width and height.
  const Case cases[] = {
      {"a PNG's eXIf chunk", "turned.png", "self", 48, 64, 24, 4},
      {"a WebP's EXIF chunk", "turned.webp", "self", 48, 64, 24, 4},
      {"orientation 3 turns it over", "upside-down.jpg", "self", 64, 48, 60, 24},
      {"an orientation outside 1 to 8 leaves it", "odd.jpg", "self", 64, 48, 4, 24},
      {"no EXIF leaves it", "plain.png", "self", 64, 48, 4, 24},
      {"a picture inside a document is shown as stored", "letter.docx", "word/media/photo.jpg", 64, 48, 4, 24},
  };
  for (const auto& c : cases) {
    const Shown shown = show(dir / c.file, 1050, c.ref);
    EXPECT_EQ(shown.answer.width, c.width) << c.story;
    EXPECT_EQ(shown.answer.height, c.height) << c.story;
    EXPECT_TRUE(reddish(testing::pixel_at(shown.picture, c.red_x, c.red_y))) << c.story;
  }
}

}  // namespace
}  // namespace zelt
