/*
 * Checks the two commands that answer pictures, render_doc_image and pdf_render_page, from the
 * arguments to the decoded bytes. Each test builds a PictureCommandsCore, writes its documents
 * into the core's data directory, calls a command and compares the size, field order, pixels or
 * refusal it gets back. The core finds PDFium only through the folders it is given, so the tests
 * with an empty folder cover what works without the library, and the page rendering test needs the
 * build tree's copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "core/base64.h"
#include "core/files.h"
#include "core/json.h"
#include "imaging/decode_image.h"
#include "imaging/image_kind.h"
#include "imaging/png_decode.h"
#include "support/office_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// A core whose PDFium is the build tree's copy (or none), with documents in
// its data directory.
struct PictureCommandsCore {
  explicit PictureCommandsCore(std::vector<fs::path> folders) : t(config(std::move(folders))) {
    create_dirs(t.data_dir / "documents");
  }
  // Called before t is built, hence static. The library name also appears in the pdfium
  // unavailable sentences expected below, so the two must change together.
  static AppConfig config(std::vector<fs::path> folders) {
    AppConfig c;
    c.pdfium.folders = std::move(folders);
    c.pdfium.system_library = "libpdfium-missing-for-tests.so";
    return c;
  }
  fs::path document(const std::string& name) const { return t.data_dir / "documents" / name; }
  // Puts the arguments under the key args, the name that the refusal of page -1 quotes back.
  Answer call(const char* command, const Json& args) {
    return t.call(command, dump_compact(Json{{"args", args}}));
  }
  testing::TestCore t;
};

TEST(DocumentPictureCommandsTest, RenderDocImageAnswersThePictureInTheRecordsShapeAtTheWidthRules) {
  testing::TempDir empty;
  PictureCommandsCore c({empty.path()});
  write_file_atomic(c.document("wide.png"), testing::png_file(testing::pattern_image(3000, 100, 3)));
  write_file_atomic(c.document("photo.jpg"), testing::jpeg_file(testing::pattern_image(4000, 300, 3)));
  struct Case {
    const char* file;
    Json max_width;
    const char* media_type;
    int width, height;
  };
  // Without max_width the answer is 1050 wide, and a larger wish is cut to 2400: 3000 x 100
  // becomes 2400 wide and 100 * 2400 / 3000 = 80 high. Heights are rounded, so 4000 x 300 at 1050
  // gives 78.75 and thus 79. The media type stays that of the source file.
  const Case cases[] = {
      {"wide.png", nullptr, "image/png", 1050, 35},
      {"wide.png", 5000, "image/png", 2400, 80},
      {"wide.png", 3000, "image/png", 2400, 80},
      {"wide.png", 600, "image/png", 600, 20},
      {"photo.jpg", nullptr, "image/jpeg", 1050, 79},
  };
  for (const auto& k : cases) {
    Json args = {{"path", c.document(k.file).string()}, {"image_ref", "self"}};
    // A null in the table leaves the key out of the arguments instead of sending a null.
    if (!k.max_width.is_null()) args["max_width"] = k.max_width;
    const Answer a = c.call("render_doc_image", args);
    ASSERT_TRUE(a.ok) << a.value;
    std::vector<std::string> keys;
    for (const auto& [key, value] : a.value.items()) keys.push_back(key);
    // This order is not alphabetical, so the check also fails if the answer stops keeping its
    // fields in the order they were added.
    EXPECT_EQ(keys, (std::vector<std::string>{"data_base64", "media_type", "width", "height"}));
    EXPECT_EQ(a.value["media_type"], k.media_type);
    EXPECT_EQ(a.value["width"], k.width) << k.file << " " << k.max_width;
    EXPECT_EQ(a.value["height"], k.height);
  }
}

// A picture of four flat quarters: red, green, blue and white, the lower
// left one transparent when the picture has alpha.
imaging::Image quarters(std::uint32_t width, std::uint32_t height, int channels) {
  imaging::Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  // row_bytes depends on the fields set above, so they must be filled in before the buffer is
  // sized.
  image.pixels.resize(image.row_bytes() * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // Quarters count 0 and 1 along the top, 2 and 3 along the bottom. In a 1280 x 960 picture
      // the pixel x = 100, y = 500 gives 2 + 0 = 2, the lower left, which is white with alpha 0; 3
      // is blue.
      const int quarter = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
      static constexpr std::uint8_t colours[4][4] = {
          {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 0}, {0, 0, 255, 255}};
      // Rows lie back to back without padding. The cast makes the whole index a size_t calculation
      // instead of a 32-bit one.
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      for (int c = 0; c < 3; ++c) p[c] = colours[quarter][c];
      // A picture of three channels has no fourth byte here; writing it would spill into the next
      // pixel.
      if (channels == 4) p[3] = colours[quarter][3];
    }
  return image;
}

// Photographs and screenshots of sizes whose ratio to the page's width once
// ended the whole program in the resampler: each comes back at the width asked,
// its quarters where they were.
TEST(DocumentPictureCommandsTest, PicturesOfEverydaySizesComeBackAtTheAskedWidthWithTheirPicture) {
  testing::TempDir empty;
  PictureCommandsCore c({empty.path()});
  struct Case {
    std::uint32_t width, height;
    Json max_width;
    bool jpeg;
    std::uint32_t answered_height;
  };
  // The heights are rounded from the source's ratio: 1280 x 960 at 1050 gives 787.5 and so 788,
  // and 1280 x 720 gives 590.625 and so 591. A null width stands for the default of 1050.
  const Case cases[] = {
      {1280, 960, nullptr, true, 788}, {1500, 1000, nullptr, true, 700}, {1600, 1200, nullptr, false, 788},
      {720, 480, 600, true, 400},      {1280, 720, 1050, false, 591},   {1500, 1125, 1050, false, 788},
  };
  for (const auto& k : cases) {
    const std::string name = fmt::format("{}x{}.{}", k.width, k.height, k.jpeg ? "jpg" : "png");
    // JPEG cannot store alpha, so only the PNG sources get the fourth channel and with it the
    // transparent quarter.
    write_file_atomic(c.document(name), k.jpeg ? testing::jpeg_file(quarters(k.width, k.height, 3))
                                               : testing::png_file(quarters(k.width, k.height, 4)));
    Json args = {{"path", c.document(name).string()}, {"image_ref", "self"}};
    if (!k.max_width.is_null()) args["max_width"] = k.max_width;
    const Answer a = c.call("render_doc_image", args);
    ASSERT_TRUE(a.ok) << name << ": " << a.value;
    const std::uint32_t width = k.max_width.is_null() ? 1050 : k.max_width.get<std::uint32_t>();
    EXPECT_EQ(a.value["width"], width) << name;
    EXPECT_EQ(a.value["height"], k.answered_height) << name;
    const std::string bytes = base64_decode(a.value["data_base64"].get<std::string>()).value_or("");
    const imaging::Image back = imaging::decode_image(bytes, *imaging::sniff_image_kind(bytes));
    // Takes fractions of the answered size, so one set of points serves all cases. At 1050 x 788
    // the point 0.25, 0.25 is pixel 262, 197, the middle of the upper left quarter and far from
    // the edges where resampling mixes colours.
    const auto at = [&](double x, double y) {
      return testing::pixel_at(back, static_cast<std::uint32_t>(x * width),
                               static_cast<std::uint32_t>(y * k.answered_height));
    };
    const auto red = at(0.25, 0.25), green = at(0.75, 0.25), blue = at(0.75, 0.75), lower_left = at(0.25, 0.75);
    // JPEG compression shifts colours slightly, so the channels only have to be close to 255 or 0.
    EXPECT_TRUE(red.r > 230 && red.g < 25 && red.b < 25) << name;
    EXPECT_TRUE(green.g > 230 && green.r < 25 && green.b < 25) << name;
    EXPECT_TRUE(blue.b > 230 && blue.r < 25 && blue.g < 25) << name;
    // Transparent in a PNG, white on a JPEG.
    if (a.value["media_type"] == "image/png") {
      EXPECT_EQ(lower_left.a, 0) << name;
    } else {
      EXPECT_TRUE(lower_left.r > 230 && lower_left.g > 230 && lower_left.b > 230) << name;
    }
  }
}

TEST(DocumentPictureCommandsTest, TheReferencesUnitsGiveForADocxAreThePicturesRenderDocImageAnswers) {
  testing::TempDir empty;
  PictureCommandsCore c({empty.path()});
  const auto picture = testing::pattern_image(120, 80, 4);
  // The relationships part ties rId1 to media/image1.png, a path relative to the word folder,
  // where the zip holds the picture.
  testing::write_zip(c.document("letter.docx"),
                     {{"word/document.xml", testing::document_xml({"A letter with a picture"})},
                      {"word/_rels/document.xml.rels", testing::relationships_xml({{"rId1", "media/image1.png"}})},
                      {"word/media/image1.png", testing::png_file(picture)}});
  const Answer units = c.call("doc_read_units", {{"path", c.document("letter.docx").string()}});
  ASSERT_TRUE(units.ok) << units.value;
  // The reference is handed on exactly as the first command gave it, so the test does not depend
  // on how it is spelled.
  const std::string ref = units.value["units"][0]["image_refs"][0];
  const Answer a = c.call("render_doc_image", {{"path", c.document("letter.docx").string()}, {"image_ref", ref}});
  ASSERT_TRUE(a.ok) << a.value;
  // At 120 pixels the picture is narrower than the default width and is not enlarged, so its
  // pixels can be compared exactly, alpha included.
  EXPECT_EQ(imaging::decode_png(*base64_decode(a.value["data_base64"].get<std::string>())).pixels, picture.pixels);
}

TEST(DocumentPictureCommandsTest, TheGuardAndTheRenderersRefusalsReachThePage) {
  testing::TempDir empty;
  PictureCommandsCore c({empty.path()});
  testing::TempDir outside;
  write_file_atomic(outside / "secret.png", testing::png_file(testing::pattern_image(10, 10, 3)));
  fs::copy_file(testing::PdfFixtures::get().ten_pages, c.document("ten.pdf"));
  struct Case {
    const char* command;
    Json args;
    std::string answer;
  };
  // This core has no PDFium, so the rows also show the order of the checks: a bad number, an
  // outside path and page:0 are each refused with their own sentence before the library is missed.
  // The j delimiter is needed because an answer that ends in a parenthesis and a quote would close
  // a plain raw string early.
  const Case cases[] = {
      {"render_doc_image", {{"path", (outside / "secret.png").string()}, {"image_ref", "self"}},
       R"j("Access denied: path outside app data directory")j"},
      {"pdf_render_page", {{"path", (outside / "secret.png").string()}, {"page", 1}},
       R"j("Access denied: path outside app data directory")j"},
      {"render_doc_image", {{"path", c.document("ten.pdf").string()}, {"image_ref", "page:0"}},
       R"j("Page ref out of range: page:0")j"},
      {"render_doc_image", {{"path", c.document("ten.pdf").string()}, {"image_ref", "self"}},
       R"j("Unsupported image format (EMF/WMF and vector media are skipped)")j"},
      {"render_doc_image", {{"path", c.document("ten.pdf").string()}, {"image_ref", "page:1"}},
       R"j("pdfium unavailable: libpdfium-missing-for-tests.so: cannot open shared object file: No such file or directory")j"},
      {"pdf_render_page", {{"path", c.document("ten.pdf").string()}, {"page", 1}},
       R"j("pdfium unavailable: libpdfium-missing-for-tests.so: cannot open shared object file: No such file or directory")j"},
      {"pdf_render_page", {{"path", c.document("ten.pdf").string()}, {"page", -1}},
       R"j("invalid args `args` for command `pdf_render_page`: invalid value: integer `-1`, expected u32")j"},
  };
  for (const auto& k : cases) {
    const Answer a = c.call(k.command, k.args);
    EXPECT_FALSE(a.ok) << k.command;
    EXPECT_EQ(dump_compact(a.value), k.answer) << k.command << " " << k.args;
  }
}

TEST(DocumentPictureCommandsTest, PdfRenderPageAnswersAPngOfThePageAtTheWidthRules) {
  ZELT_REQUIRE_PDFIUM();
  PictureCommandsCore c({testing::build_pdfium_dir()});
  testing::write_pdf(c.document("two.pdf"), {testing::PdfPage{"first page"}, testing::PdfPage{"second page"}});
  // One point wide and 14400 high: scaled to the default width of 1200, its height would be 14400
  // * 1200 = 17280000 pixels.
  testing::PdfPage strip;
  strip.width = 1;
  strip.height = 14400;
  testing::write_pdf(c.document("strip.pdf"), {strip});
  const std::string two = c.document("two.pdf").string();
  struct Case {
    Json args;
    int width, height;
  };
  // The default width here is 1200, not the 1050 of render_doc_image, while the upper limit is
  // 2400 for both. An explicit null counts as no wish. Page 0 is accepted and not refused, and the
  // heights keep one ratio, about 1.294 times the width.
  const Case cases[] = {
      {{{"path", two}, {"page", 1}}, 1200, 1553},
      {{{"path", two}, {"page", 0}, {"max_width", 600}}, 600, 776},
      {{{"path", two}, {"page", 2}, {"max_width", 5000}}, 2400, 3106},
      {{{"path", two}, {"page", 1}, {"max_width", nullptr}}, 1200, 1553},
  };
  for (const auto& k : cases) {
    const Answer a = c.call("pdf_render_page", k.args);
    ASSERT_TRUE(a.ok) << a.value;
    std::vector<std::string> keys;
    for (const auto& [key, value] : a.value.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"png_base64", "width", "height"}));
    EXPECT_EQ(a.value["width"], k.width);
    EXPECT_EQ(a.value["height"], k.height);
    const auto png = base64_decode(a.value["png_base64"].get<std::string>());
    ASSERT_TRUE(png);
    // The eight bytes that open every PNG file.
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
  // The file has two pages, so 3 is the first number past the end.
  const Answer past = c.call("pdf_render_page", {{"path", two}, {"page", 3}});
  EXPECT_EQ(dump_compact(past.value), R"j("Page 3 unavailable: page not found or content error")j");
  const Answer strip_answer = c.call("pdf_render_page", {{"path", c.document("strip.pdf").string()}, {"page", 1}});
  EXPECT_EQ(dump_compact(strip_answer.value), R"j("Render failed: page too large to render (1200 × 17280000 pixels)")j");
  // After both refusals the same core must still draw pages, through either command.
  EXPECT_TRUE(c.call("pdf_render_page", {{"path", two}, {"page", 2}}).ok);
  EXPECT_TRUE(c.call("render_doc_image", {{"path", two}, {"image_ref", "page:2"}}).ok);
}

}  // namespace
}  // namespace zelt
