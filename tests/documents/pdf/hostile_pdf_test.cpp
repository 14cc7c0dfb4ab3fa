/*
 * Reads PDF files whose structure loops or inflates and checks that each read ends with units or
 * with an AppError. The first three tests run without the PDFium library, so the object model
 * answers; the last puts the same files through PDFium, where the answers may differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "documents/pdf/read_pdf_units.h"
#include "support/pdf_fixtures.h"

namespace zelt {
namespace {

using testing::PdfFixtures;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every read ends with an answer or one error, never a hang.
std::string outcome(documents::PdfiumAccess& access, const std::filesystem::path& file,
                    std::optional<std::uint32_t> start = std::nullopt, std::optional<std::uint32_t> end = std::nullopt) {
  // Turns both endings into a string, so that one comparison covers them. Exceptions other than
  // AppError pass through and fail the test.
  try {
    const auto units = documents::read_pdf_units(access, std::nullopt, file, start, end);
    return "pages " + std::to_string(units.units.size()) + " of " + std::to_string(units.total_units);
  } catch (const AppError& e) {
    return e.message();
  }
}

TEST(HostilePdfTest, TheObjectModelEntersAFormThatDrawsItselfOnce) {
  // The library folder is an empty one, which leaves PDFium unavailable and sends the read to the
  // object model.
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  const auto units =
      documents::read_pdf_units(pdfium.access, std::nullopt, PdfFixtures::get().self_drawing, std::nullopt, std::nullopt);
  ASSERT_EQ(units.units.size(), 1u);
  EXPECT_EQ(occurrences(units.units[0].text, "inside the form"), 1u) << units.units[0].text;
  // The page's own text has to come first, before the words of the form.
  EXPECT_EQ(units.units[0].text.find(testing::filler_text(100)), 0u);
}

TEST(HostilePdfTest, ContentThatInflatesPastTheLimitGivesThePageNoText) {
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  const auto units =
      documents::read_pdf_units(pdfium.access, std::nullopt, PdfFixtures::get().inflating, std::nullopt, std::nullopt);
  // The page over the limit still counts as a unit; it is empty and marked as thin instead of
  // ending the read with an error.
  ASSERT_EQ(units.units.size(), 1u);
  EXPECT_EQ(units.units[0].text, "");
  EXPECT_TRUE(units.units[0].low_text);
}

TEST(HostilePdfTest, APageTreeThatContainsItselfEndsOnTheObjectModel) {
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  const auto answer = outcome(pdfium.access, PdfFixtures::get().looping_tree);
  EXPECT_EQ(answer.rfind("Failed to load PDF: ", 0), 0u) << answer;
  EXPECT_NE(answer.find("Loop detected"), std::string::npos) << answer;
}

TEST(HostilePdfTest, PdfiumReadsTheHostileShapesWithoutHanging) {
  ZELT_REQUIRE_PDFIUM();
  testing::TestPdfium pdfium({testing::build_pdfium_dir()});
  const auto& f = PdfFixtures::get();
  EXPECT_EQ(outcome(pdfium.access, f.self_drawing), "pages 1 of 1");
  EXPECT_EQ(outcome(pdfium.access, f.inflating), "pages 1 of 1");
  // The tree's count says 10: the pages it really has are read, the first
  // one it cannot give is named as unavailable.
  EXPECT_EQ(outcome(pdfium.access, f.looping_tree), "Page 3 unavailable: page not found or content error");
  // Asking for page 1 alone avoids the missing page 3, so the read succeeds, while the total
  // remains the 10 that the tree claims.
  EXPECT_EQ(outcome(pdfium.access, f.looping_tree, 1, 1), "pages 1 of 10");
}

}  // namespace
}  // namespace zelt
