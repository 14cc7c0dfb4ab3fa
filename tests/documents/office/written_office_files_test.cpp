// Word-processing files and slide decks as LibreOffice and pandoc write them:
// words whole however their runs are styled, a line per paragraph and per
// table row, and each slide with its own speaker notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/office/read_docx_units.h"
#include "documents/office/read_pptx_units.h"
#include "support/written_documents.h"

namespace zelt {
namespace {

using testing::written_document;

// A word file becomes a single unit for the whole document. Its text ends each paragraph and each
// table row with a newline, the last one too, and parts cells by tabs.
TEST(WrittenOfficeFilesTest, AWordFileReadsWithWordsWholeAndALinePerParagraphAndRow) {
  struct Case {
    const char* writer;
    const char* file;
    const char* text;
  };
  // Pieces such as the exponent in "5×10-6" or the digit in "H2O" must join their neighbours
  // without a blank, and the styling itself leaves no mark in the text.
  const Case cases[] = {
      {"LibreOffice", "load-lock-manual.docx",
       "Load lock maintenance\n"
       "Base pressure 5×10-6 mbar; chamber area 2.5 m2; rinse with H2O and N2 purge.\n"
       "The turbomolecular pump spins down in 20 minutes.\n"
       "Part\tInterval\n"
       "O-ring\t6 months\n"
       "Bearing\t2 years or 20,000 hours\n"
       "Torque\t12 Nm\n"
       "Close the valve.\nThen vent to 1013 mbar.\n"},
      {"pandoc", "pump-service.docx",
       "Pump service\n"
       "Leak rate below 1×10-9 mbar·l/s; flow 200 cm3/min of N2 into the turbomolecular pump.\n"
       "Step\tTorque\n"
       "M6\t10 Nm\n"
       "M8\t25 Nm\n"
       "Vent slowly.\nWait for 30 s.\n"},
  };
  for (const auto& c : cases) {
    const auto units = documents::read_docx_units(written_document(c.file));
    ASSERT_EQ(units.units.size(), 1u) << c.writer;
    EXPECT_EQ(units.doc_format, "docx");
    EXPECT_EQ(units.units[0].label, "Document");
    EXPECT_FALSE(units.units[0].low_text);
    EXPECT_EQ(units.units[0].text, c.text) << c.writer;
    // The plain-text extraction without MinerU reads the same text.
    EXPECT_EQ(documents::extract_docx_text(written_document(c.file)).text, c.text) << c.writer;
  }
}

// Unlike the word text, a slide's text has no newline at its end, and a slide without notes gets
// no notes heading.
TEST(WrittenOfficeFilesTest, EachSlideCarriesTheNotesItsRelationshipsName) {
  struct Case {
    const char* writer;
    const char* file;
    std::vector<std::string> slides;
  };
  // In the pandoc deck slides 2 and 4 have notes, numbered 1 and 2. Matching by number would give
  // slide 1 the notes about gloves and slide 2 those about the O-ring, so this deck fails if the
  // relationships are ignored. In the LibreOffice deck slide 2 has no notes, and those of slide 3
  // must not move up to it.
  const Case cases[] = {
      {"LibreOffice, notes numbered after their slides",
       "gas-box-check.pptx",
       {"Gas box leak check\nHelium leak rate below 1×10-9 mbar·l/s\nEvery fitting, every weld"
        "\n[Speaker notes]\nSpray helium from the top down.",
        "Cycle purge with N2",
        "Sign off in the log book\n[Speaker notes]\nNote the leak rate and the detector serial."}},
      {"pandoc, notes numbered in the order of the slides that have them",
       "chamber-clean.pptx",
       // pandoc's notes pages carry the slide's number in a field of their own.
       {"Vent the chamber\nClose the gate valve first.",
        "Wet clean\nWipe the shields with IPA.\n[Speaker notes]\nWear nitrile gloves; IPA dissolves latex.\n2",
        "Bake out\nHeat to 120 °C for 8 hours.",
        "Pump down\nBase pressure within 4 hours.\n[Speaker notes]\nIf it takes longer, leak-check the viewport O-ring.\n4"}},
  };
  for (const auto& c : cases) {
    const auto units = documents::read_pptx_units(written_document(c.file));
    // This has to stop the test on a mismatch, since the loop below indexes the units by the
    // expected slides.
    ASSERT_EQ(units.units.size(), c.slides.size()) << c.writer;
    EXPECT_EQ(units.total_units, c.slides.size());
    for (std::size_t i = 0; i < c.slides.size(); ++i) {
      // Unit numbers count from 1, the index from 0.
      EXPECT_EQ(units.units[i].n, i + 1) << c.writer;
      EXPECT_EQ(units.units[i].label, "Slide " + std::to_string(i + 1));
      EXPECT_EQ(units.units[i].text, c.slides[i]) << c.writer << ", slide " << i + 1;
    }
  }
}

}  // namespace
}  // namespace zelt
