#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"
#include "documents/images/render_pdf_page.h"
#include "documents/pdf/pdfium_page_render.h"
#include "imaging/png_decode.h"
#include "support/pdf_fixtures.h"
#include "support/picture_fixtures.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// A page whose size the test chooses, for sizes no PDF file gives PDFium (it
// replaces an empty media box by a letter page).
float g_width = 0, g_height = 0;
// These stand in for PDFium's size calls. They match plain function pointers and so cannot capture
// anything, which is why the size travels through globals that must be set before each render.
float page_width(documents::pdfium::FPDF_PAGE) { return g_width; }
float page_height(documents::pdfium::FPDF_PAGE) { return g_height; }

std::string render_failure(float width, float height, std::uint32_t pixels) {
  // Only the two size functions are filled in and the page handle is null. A refusal therefore has
  // to be decided from the sizes before any other PDFium function is called.
  documents::pdfium::Api api{};
  api.FPDF_GetPageWidthF = page_width;
  api.FPDF_GetPageHeightF = page_height;
  g_width = width;
  g_height = height;
  try {
    documents::render_pdfium_page(api, nullptr, pixels);
  } catch (const AppError& e) {
    return e.display();
  }
  return "rendered";
}

TEST(PageRenderTest, PagesWithoutSizeOrWithBitmapsOverTheBudgetAreRefusedBeforeDrawing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float width, height;
    std::uint32_t pixels;
    std::string answer;
  };
  // NaN needs care because every ordering comparison with it is false, so a check for "zero or
  // less" alone would let it pass. A page 1 wide and 14400 high, drawn 1200 pixels wide, needs
  // 1200 × 14400 = 17,280,000 rows. With a height of 1e9 the rows reach 1.2 million million, which
  // no longer fits 32 bits, and the message must still show them whole. At 2400 pixels wide,
  // 55,924 rows would take 536,870,400 bytes, just under 512 MiB; one more row goes over.
  const Case cases[] = {
      {0, 792, 1200, "Render failed: the page has no size"},
      {612, 0, 1200, "Render failed: the page has no size"},
      {-612, 792, 1200, "Render failed: the page has no size"},
      {nan, 792, 1200, "Render failed: the page has no size"},
      {612, inf, 1200, "Render failed: the page has no size"},
      {1, 14400, 1200, "Render failed: page too large to render (1200 × 17280000 pixels)"},
      {1, 1e9f, 1200, "Render failed: page too large to render (1200 × 1200000000000 pixels)"},
      // 2,400 × 55,925 × 4 bytes is just over 512 MiB.
      {2400, 55925, 2400, "Render failed: page too large to render (2400 × 55925 pixels)"},
      {612, 792, 0, "Render failed: no pixels to draw at a width of 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_failure(c.width, c.height, c.pixels), c.answer) << c.width << "×" << c.height;
}

// The arguments are the width in pixels, then the page's width and height. The least result is 1,
// since a bitmap without rows could not be drawn.
TEST(PageRenderTest, HeightsFollowThePagesProportionsToTheNearestPixel) {
  EXPECT_EQ(documents::render_height(1200, 612, 792), 1553);  // 1552.9
  EXPECT_EQ(documents::render_height(600, 612, 792), 776);    // 776.47
  EXPECT_EQ(documents::render_height(1200, 14400, 1), 1);     // 0.08: at least one row
}

// Each test gets its own PDFium access and folder, and all renders within one test share that
// access. The members are built before SetUp runs, so they exist before the check for PDFium is
// made.
struct PageRenders : ::testing::Test {
  void SetUp() override { ZELT_REQUIRE_PDFIUM(); }
  testing::TestPdfium pdfium{{testing::build_pdfium_dir()}};
  testing::TempDir dir;

  documents::PageRender render(const fs::path& file, std::uint32_t page, std::uint32_t width) {
    return documents::render_pdf_page(pdfium.access, std::nullopt, file, page, width);
  }
  // Gives the error's display text, or "rendered" when no AppError came, so that an unexpected
  // success shows up as a plain mismatch.
  std::string failure(const fs::path& file, std::uint32_t page, std::uint32_t width = 1200) {
    try {
      render(file, page, width);
    } catch (const AppError& e) {
      return e.display();
    }
    return "rendered";
  }
  // Goes back through base64 and PNG decoding, so the pixel checks cover the encoding as well as
  // the drawing. The decoded base64 is used without a test for failure, so the render must hold
  // valid base64.
  static imaging::Image picture(const documents::PageRender& r) { return imaging::decode_png(*base64_decode(r.png_base64)); }
};

TEST_F(PageRenders, AnEmptyPageIsWhiteAndColoursKeepTheirChannels) {
  testing::PdfPage blue;
  blue.rectangles = 1;  // a 4-pt square at (20, 100), filled blue
  testing::write_pdf(dir / "pages.pdf", {testing::PdfPage{}, blue});
  // At 612 pixels wide this page comes out 792 high, one pixel to a point, so the coordinates
  // below can be used without scaling.
  const auto empty = render(dir / "pages.pdf", 1, 612);
  EXPECT_EQ(empty.width, 612u);
  EXPECT_EQ(empty.height, 792u);
  const imaging::Image white = picture(empty);
  for (std::uint32_t y = 0; y < white.height; y += 37)
    for (std::uint32_t x = 0; x < white.width; x += 41) {
      const auto p = testing::pixel_at(white, x, y);
      ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255) << x << "," << y;
    }
  const imaging::Image drawn = picture(render(dir / "pages.pdf", 2, 612));
  // PDF counts heights from the bottom, the image from the top. The square spans 20 to 24 across
  // and 100 to 104 up, so its middle (22, 102) lies in row 792 - 102 = 690. Swapped red and blue
  // channels would show here as red 255 and blue 0.
  const auto p = testing::pixel_at(drawn, 22, 792 - 102);
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.b, 255);
}

TEST_F(PageRenders, PageZeroIsTheFirstPageAndPagesPastTheEndAreUnavailable) {
  testing::write_pdf(dir / "two.pdf", {testing::PdfPage{"first"}, testing::PdfPage{"second", 30}});
  // Equal strings mean that the PNGs match byte for byte, so this also needs two renders of one
  // page to encode identically.
  EXPECT_EQ(render(dir / "two.pdf", 0, 300).png_base64, render(dir / "two.pdf", 1, 300).png_base64);
  EXPECT_NE(render(dir / "two.pdf", 2, 300).png_base64, render(dir / "two.pdf", 1, 300).png_base64);
  EXPECT_EQ(failure(dir / "two.pdf", 3), "Page 3 unavailable: page not found or content error");
  EXPECT_EQ(failure(dir / "two.pdf", 1'000'000'000), "Page 1000000000 unavailable: page not found or content error");
  // The largest 32-bit number would be -1 as a signed one. It must be reported as the page asked
  // for, and must not wrap round to a page that exists.
  EXPECT_EQ(failure(dir / "two.pdf", 4'294'967'295u), "Page 4294967295 unavailable: page not found or content error");
  write_file_atomic(dir / "broken.pdf", "%PDF-1.7 and nothing else");
  EXPECT_EQ(failure(dir / "broken.pdf", 1).rfind("Failed to load PDF: ", 0), 0u);
}

TEST_F(PageRenders, ANarrowTallPageIsRefusedAndTheNextRenderStillWorks) {
  testing::PdfPage strip;
  strip.width = 1;
  strip.height = 14400;
  testing::write_pdf(dir / "strip.pdf", {strip});
  testing::write_pdf(dir / "plain.pdf", {testing::PdfPage{"plain"}});
  // These are the numbers of the size table above, now from a real file. The page has been loaded
  // by the time it is refused, so the plain page that follows, rendered through the same access,
  // shows that the refusal leaves PDFium usable.
  EXPECT_EQ(failure(dir / "strip.pdf", 1), "Render failed: page too large to render (1200 × 17280000 pixels)");
  const auto next = render(dir / "plain.pdf", 1, 1200);
  EXPECT_EQ(next.width, 1200u);
  EXPECT_EQ(next.height, 1553u);
}

}  // namespace
}  // namespace zelt
