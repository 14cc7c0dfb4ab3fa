// The tall page cut into √2 pages that draw one shared form: the worked
// example, the measured and unmeasured heights, the cap, and the pages that
// cannot be cut.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "core/error.h"
#include "core/files.h"
#include "documents/pdf_export/repaginate.h"
#include "support/pdf_builder.h"
#include "support/tall_pdf.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

using pdf_export::Layout;
using pdf_export::repaginate_pdf;

// The page handles refer to objects of the document, so the QPDF travels with them in one struct.
struct Pages {
  std::vector<QPDFObjectHandle> pages;
  std::unique_ptr<QPDF> pdf;
};

Pages read_pages(const std::string& bytes) {
  Pages out;
  out.pdf = std::make_unique<QPDF>();
  out.pdf->processMemoryFile("out.pdf", bytes.data(), bytes.size());
  out.pages = out.pdf->getAllPages();
  return out;
}

std::vector<double> numbers(QPDFObjectHandle array) {
  std::vector<double> out;
  for (int i = 0; i < array.getArrayNItems(); ++i) out.push_back(array.getArrayItem(i).getNumericValue());
  return out;
}

// Gives the displayed AppError, or "no error" when the cut succeeds, so an unexpected success
// shows up as a mismatch.
std::string error_of(const std::string& pdf, const Layout& layout = {}) {
  try {
    repaginate_pdf(pdf, layout);
  } catch (const AppError& e) {
    return e.display();
  }
  return "no error";
}

TEST(Repaginate, TheWorkedExampleGivesTwoPagesSharingOneForm) {
  TempDir dir;
  const std::string out = repaginate_pdf(make_tall_pdf(), Layout{1000, {}});
  EXPECT_EQ(page_contents(out),
            (std::vector<std::string>{"q 36.00 36.00 600.00 878.35 re W n 1 0 0 1 36.00 -85.65 cm /Fm0 Do Q",
                                      "q 36.00 792.70 600.00 121.65 re W n 1 0 0 1 36.00 792.70 cm /Fm0 Do Q"}));
  Pages read = read_pages(out);
  ASSERT_EQ(read.pages.size(), 2u);
  for (auto& page : read.pages) {
    auto box = numbers(page.getKey("/MediaBox"));
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[2], 672, 1e-3);
    EXPECT_NEAR(box[3], 950.35, 0.005);
  }
  QPDFObjectHandle form = read.pages[0].getKey("/Resources").getKey("/XObject").getKey("/Fm0");
  // Equal object numbers mean that the drawing is stored once and both pages refer to it; two
  // equal copies would fail here.
  EXPECT_EQ(form.getObjGen(), read.pages[1].getKey("/Resources").getKey("/XObject").getKey("/Fm0").getObjGen());
  EXPECT_EQ(form.getDict().getKey("/Subtype").getName(), "/Form");
  EXPECT_EQ(numbers(form.getDict().getKey("/BBox")), (std::vector<double>{0, 0, 600, 1000}));
  EXPECT_EQ(form.getDict().getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/BaseFont").getName(),
            "/Helvetica");
  auto data = form.getStreamData(qpdf_dl_all);
  // The decoded stream must match the source content byte for byte: the cutting is done by clip
  // and shift on the pages, not by editing the drawing.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), TallPdfSpec{}.content);
  // The old page is not reachable from the new catalog, and the file is clean.
  write_file_atomic(dir.path() / "out.pdf", out);
  EXPECT_EQ(qpdf_check(dir.path() / "out.pdf"), 0);
}

TEST(Repaginate, TheHeightDecidesWhetherTheBottomsCount) {
  struct Case {
    const char* story;
    Layout layout;
    std::vector<std::string> contents;
  };
  // In the second case 2000 pixels cover 1000 points, so 878.35 usable points reach down 1756.7
  // pixels. The bottom at 1500 is within reach and cuts at 750 points, which leaves 250 for the
  // second page. Both slices start at the top margin, 914.35 points up: 914.35 - 750 = 164.35 and
  // 914.35 - 250 = 664.35.
  const Case cases[] = {
      {"h of 1 or less: the page's own height, the bottoms ignored", Layout{1, {500}},
       {"q 36.00 36.00 600.00 878.35 re W n 1 0 0 1 36.00 -85.65 cm /Fm0 Do Q",
        "q 36.00 792.70 600.00 121.65 re W n 1 0 0 1 36.00 792.70 cm /Fm0 Do Q"}},
      {"a measured page cut at a bottom (half a point to the pixel)", Layout{2000, {1500}},
       {"q 36.00 164.35 600.00 750.00 re W n 1 0 0 1 36.00 -85.65 cm /Fm0 Do Q",
        "q 36.00 664.35 600.00 250.00 re W n 1 0 0 1 36.00 664.35 cm /Fm0 Do Q"}},
      {"a page that fits gives one page", Layout{800, {100, 790}},
       {"q 36.00 514.35 600.00 400.00 re W n 1 0 0 1 36.00 514.35 cm /Fm0 Do Q"}},
  };
  for (const auto& c : cases) {
    TallPdfSpec spec;
    // A height of 400 points keeps the scale at half a point to the pixel. The 800 pixels fit into
    // one page, so the bottoms at 100 and 790 cut nothing.
    if (c.layout.h == 800) spec.media_box = std::array<double, 4>{0, 0, 600, 400};
    EXPECT_EQ(page_contents(repaginate_pdf(make_tall_pdf(spec), c.layout)), c.contents) << c.story;
  }
}

TEST(Repaginate, ANegativeZeroKeepsItsSign) {
  TallPdfSpec spec;
  // The left edge at 36.004 needs a shift of 36 - 36.004 = -0.004, which two decimals print as
  // "-0.00".
  spec.media_box = std::array<double, 4>{36.004, 0, 636.004, 1000};
  auto contents = page_contents(repaginate_pdf(make_tall_pdf(spec), Layout{}));
  ASSERT_FALSE(contents.empty());
  EXPECT_NE(contents[0].find("1 0 0 1 -0.00 "), std::string::npos) << contents[0];
}

TEST(Repaginate, AVeryTallPageStopsAtTheCapWithItsLastSliceLowered) {
  TallPdfSpec spec;
  spec.media_box = std::array<double, 4>{0, 0, 2, 200000};
  const std::string out = repaginate_pdf(make_tall_pdf(spec), Layout{});
  auto contents = page_contents(out);
  // Slices of 32.65 points would need more than 6,000 pages for 200,000 points. The cap allows
  // 4,000 cuts after the start, and the end is appended, which makes 4,001 slices.
  ASSERT_EQ(contents.size(), 4001u);
  // PW 74, PH 104.65, UH 32.65: the last slice runs to the end but shows one usable height.
  EXPECT_EQ(contents.back().substr(0, 30), "q 36.00 36.00 2.00 32.65 re W ");
}

TEST(Repaginate, ResourcesComeFromTheNearestAncestorOrNowhere) {
  for (auto [at, has_font] : {std::pair{ResourcesAt::Parent, true}, std::pair{ResourcesAt::Nowhere, false}}) {
    TallPdfSpec spec;
    spec.resources = at;
    Pages read = read_pages(repaginate_pdf(make_tall_pdf(spec), Layout{}));
    ASSERT_FALSE(read.pages.empty());
    QPDFObjectHandle resources =
        read.pages[0].getKey("/Resources").getKey("/XObject").getKey("/Fm0").getDict().getKey("/Resources");
    // The form gets a resource dictionary even when neither the page nor its parent has one; it
    // then simply holds no font.
    EXPECT_TRUE(resources.isDictionary());
    EXPECT_EQ(resources.hasKey("/Font"), has_font);
  }
}

// A missing box and an unusable one fail with different messages. A width of 1 point is refused,
// whereas the 2 points of the cap test are still cut. For the missing box and the unreadable file
// only the prefix is compared.
TEST(Repaginate, PagesThatCannotBeCutSayWhy) {
  TallPdfSpec no_box;
  no_box.media_box.reset();
  TallPdfSpec narrow;
  narrow.media_box = std::array<double, 4>{0, 0, 1, 1000};
  TallPdfSpec flat;
  flat.media_box = std::array<double, 4>{0, 0, 600, 0.5};
  EXPECT_EQ(error_of(make_tall_pdf(no_box)).rfind("mediabox: ", 0), 0u) << error_of(make_tall_pdf(no_box));
  EXPECT_EQ(error_of(make_tall_pdf(narrow)), "bad media box");
  EXPECT_EQ(error_of(make_tall_pdf(flat)), "bad media box");
  EXPECT_EQ(error_of("not a pdf").rfind("load: ", 0), 0u) << error_of("not a pdf");
}

}  // namespace
}  // namespace zelt::testing
