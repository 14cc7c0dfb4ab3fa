/*
 * Reads fixture PDFs with PDFium and, where its folder is empty, with the object model, and
 * compares the units both give. The tables of page and range cases are shared by the two readers,
 * so a new row is checked against both. They agree on page numbers, text and the low-text flag,
 * but the object model gives no picture references. A TestPdfium on an empty folder is what forces
 * the object model, and its log lines show whether a warning was written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "documents/pdf/read_pdf_units.h"
#include "support/pdf_fixtures.h"

namespace zelt {
namespace {

using testing::PdfFixtures;
using testing::TestPdfium;

// A malformed fixture could make the readers differ for reasons of its own, so qpdf must accept
// each file first.
TEST(PdfFixturesTest, EveryFixturePassesQpdfCheck) {
  const auto& f = PdfFixtures::get();
  for (const auto& file : {f.text_63, f.text_64, f.paths_59, f.paths_60, f.paths_60_in_form, f.one_image,
                           f.image_depth_4, f.image_depth_5, f.scanned, f.ten_pages, f.no_pages, f.self_drawing,
                           f.inflating})
    EXPECT_EQ(testing::qpdf_check(file), 0) << file;
}

struct PageCase {
  const char* what;
  // A pointer to member, so the table can be built without PdfFixtures::get(); the file is looked
  // up as `f.*c.file` when a test runs.
  std::filesystem::path PdfFixtures::*file;
  bool low_text;
  bool picture;
};

// What one-page documents give: the low-text flag and whether the page is
// handed out as a picture too.
const PageCase kPageCases[] = {
    {"63 bytes of text", &PdfFixtures::text_63, true, true},
    {"64 bytes of text", &PdfFixtures::text_64, false, false},
    {"59 paths", &PdfFixtures::paths_59, false, false},
    {"60 paths", &PdfFixtures::paths_60, false, true},
    {"60 paths inside a form", &PdfFixtures::paths_60_in_form, false, true},
    {"one image", &PdfFixtures::one_image, false, true},
    {"an image inside forms nested 4 deep", &PdfFixtures::image_depth_4, false, true},
    {"an image inside forms nested 5 deep", &PdfFixtures::image_depth_5, false, false},
    {"a scanned page", &PdfFixtures::scanned, true, true},
};

// The rows sit on both sides of each limit: 63 bytes of text set the low-text flag and 64 do not,
// 60 paths make a picture and 59 do not, and an image counts through 4 nested forms but not
// through 5. Each row with low text also expects a picture, while a picture alone does not set the
// flag.
TEST(PdfiumUnitsTest, PagesGetTheLowTextFlagAndThePictureReferenceOfTheirContents) {
  ZELT_REQUIRE_PDFIUM();
  TestPdfium pdfium({testing::build_pdfium_dir()});
  const auto& f = PdfFixtures::get();
  for (const auto& c : kPageCases) {
    SCOPED_TRACE(c.what);
    const auto units = documents::read_pdf_units(pdfium.access, std::nullopt, f.*c.file, std::nullopt, std::nullopt);
    EXPECT_EQ(units.doc_format, "pdf");
    EXPECT_EQ(units.unit_kind, "page");
    ASSERT_EQ(units.total_units, 1u);
    // An assert and not an expect, because units[0] below would read past the end of an empty
    // list.
    ASSERT_EQ(units.units.size(), 1u);
    const auto& page = units.units[0];
    EXPECT_EQ(page.n, 1u);
    EXPECT_EQ(page.label, "Page 1");
    EXPECT_EQ(page.low_text, c.low_text);
    EXPECT_EQ(page.image_refs, c.picture ? std::vector<std::string>{"page:1"} : std::vector<std::string>{});
  }
  const auto exact = documents::read_pdf_units(pdfium.access, std::nullopt, f.text_64, std::nullopt, std::nullopt);
  EXPECT_EQ(exact.units[0].text, testing::filler_text(64));
  // No log line at all means that PDFium did the reading; a fallback would have left its warning
  // here.
  EXPECT_TRUE(pdfium.lines->lines().empty());
}

// Bounds are 1-based, inclusive and optional. In the ten-page file 8 to 20 ends at page 10, a
// start of 0 becomes 1, a start of 99 becomes 10, and 5 to 3 gives page 5 alone, so an odd range
// still yields at least one page.
struct RangeCase {
  std::optional<std::uint32_t> start, end;
  std::vector<std::uint32_t> pages;
};

const RangeCase kRangeCases[] = {
    {8, 20, {8, 9, 10}}, {0, 2, {1, 2}},           {99, std::nullopt, {10}},
    {5, 3, {5}},         {std::nullopt, 1, {1}},   {std::nullopt, std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
};

// Both readers answer the same pages of a range; `pictures` says whether the
// scanned page 9 carries its picture reference.
void expect_ranges(documents::PdfiumAccess& access, bool pictures) {
  const auto& f = PdfFixtures::get();
  for (const auto& c : kRangeCases) {
    const auto units = documents::read_pdf_units(access, std::nullopt, f.ten_pages, c.start, c.end);
    // The total counts the document's pages, not the selected ones: 8 to 20 returns three units
    // and still says 10.
    EXPECT_EQ(units.total_units, 10u);
    std::vector<std::uint32_t> pages;
    for (const auto& u : units.units) {
      pages.push_back(u.n);
      EXPECT_EQ(u.text, testing::ten_page_text(static_cast<int>(u.n)));
      EXPECT_EQ(u.low_text, u.n == 9);
      const bool with_ref = pictures && u.n == 9;
      EXPECT_EQ(u.image_refs, with_ref ? std::vector<std::string>{"page:9"} : std::vector<std::string>{}) << u.n;
    }
    EXPECT_EQ(pages, c.pages);
  }
  // Without pages there is no last page to pull the range back to, so 1 to 5 gives an empty list
  // and no error.
  const auto none = documents::read_pdf_units(access, std::nullopt, f.no_pages, 1, 5);
  EXPECT_EQ(none.total_units, 0u);
  EXPECT_TRUE(none.units.empty());
}

TEST(PdfiumUnitsTest, AUnitRangeSelectsPagesAndTotalUnitsCountsThemAll) {
  ZELT_REQUIRE_PDFIUM();
  TestPdfium pdfium({testing::build_pdfium_dir()});
  expect_ranges(pdfium.access, true);
}

TEST(ObjectModelUnitsTest, WithoutPdfiumTheSameRangesComeFromTheObjectModelWithAWarning) {
  testing::TempDir empty;
  TestPdfium pdfium({empty.path()});
  expect_ranges(pdfium.access, false);
  bool warned = false;
  for (const auto& line : pdfium.lines->lines())
    warned |= line.level == LogLevel::Warn && line.message.find("pdfium unavailable") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(ObjectModelUnitsTest, PageTextsFollowTheLowTextRuleAndNeverCarryPictures) {
  testing::TempDir empty;
  TestPdfium pdfium({empty.path()});
  const auto& f = PdfFixtures::get();
  for (const auto& c : kPageCases) {
    SCOPED_TRACE(c.what);
    const auto units = documents::read_pdf_units(pdfium.access, std::nullopt, f.*c.file, std::nullopt, std::nullopt);
    ASSERT_EQ(units.units.size(), 1u);
    EXPECT_EQ(units.units[0].low_text, c.low_text);
    // Pictures are absent even on rows where PDFium gives one, so here low text does not bring a
    // picture reference.
    EXPECT_TRUE(units.units[0].image_refs.empty());
  }
}

TEST(PdfUnitsTest, AFileThatIsNoPdfFailsToLoadOnBothPaths) {
  testing::TempDir dir;
  const auto file = dir / "fake.pdf";
  write_file_atomic(file, "this is not a PDF at all");
  testing::TempDir empty;
  // This half stands before ZELT_REQUIRE_PDFIUM because the object model needs no library.
  TestPdfium without({empty.path()});
  try {
    documents::read_pdf_units(without.access, std::nullopt, file, std::nullopt, std::nullopt);
    // Without this line a read that succeeds would skip the catch block and the test would pass
    // unnoticed.
    ADD_FAILURE() << "read a file that is no PDF";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message().rfind("Failed to load PDF: ", 0), 0u) << e.message();
  }
  ZELT_REQUIRE_PDFIUM();
  TestPdfium with({testing::build_pdfium_dir()});
  try {
    documents::read_pdf_units(with.access, std::nullopt, file, std::nullopt, std::nullopt);
    ADD_FAILURE() << "read a file that is no PDF";
  } catch (const AppError& e) {
    // PDFium's sentence is compared whole; for the object model above only the prefix is fixed.
    EXPECT_EQ(e.message(), "Failed to load PDF: file not in PDF format or corrupted");
  }
}

}  // namespace
}  // namespace zelt
