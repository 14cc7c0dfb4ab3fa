/*
 * Checks which reader a file name's extension leads to, and where a requested unit range applies.
 * A helper turns each reading into one string, the format and kind on success or the error's
 * sentence on failure, so one table covers both. Most files hold the same line of plain text,
 * which makes the spreadsheet and Office readers fail in words of their own and so shows which one
 * was chosen.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/files.h"
#include "documents/units/read_document_units.h"
#include "documents/units/unit_range.h"
#include "support/pdf_fixtures.h"

namespace zelt {
namespace {

// The answer's format and kind, or the error the reader gave.
std::string outcome(documents::PdfiumAccess& access, const std::filesystem::path& file) {
  try {
    const auto units = documents::read_document_units(access, std::nullopt, file, 2, 3);
    return units.doc_format + "/" + units.unit_kind;
  } catch (const AppError& e) {
    return e.message();
  }
}

// Only the part after the last dot counts, so archive.tar.gz gives .gz. A name without such a
// part, like README or .bashrc, is reported as a bare dot, and so is an extension that is not
// valid UTF-8.
TEST(ReaderChoiceTest, TheLowerCasedExtensionChoosesFromAClosedList) {
  testing::TempDir dir;
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  struct Case {
    const char* name;
    std::string outcome;
  };
  const Case cases[] = {
      {"Notes.TXT", "text/document"},
      {"Report.PDF", "pdf/page"},
      {"notes.md", "text/document"},
      {"data.Csv", "text/document"},
      {"run.log", "text/document"},
      {"list.json", "text/document"},
      {"Photo.JPEG", "image/image"},
      {"photo.jpg", "image/image"},
      {"shot.png", "image/image"},
      {"shot.webp", "image/image"},
      {"Sheet.XLSX", "Failed to open spreadsheet: Cannot detect file format"},
      {"old.xls", "Failed to open spreadsheet: No OLE2 signature"},
      {"macro.xlsm", "Failed to open spreadsheet: Not a zip archive"},
      {"Deck.pptx", "Failed to open PPTX as zip: Not a zip archive"},
      {"Letter.docx", "Failed to open DOCX as zip: Not a zip archive"},
      {"archive.tar.gz", "Unsupported format: .gz"},
      {"README", "Unsupported format: ."},
      {".bashrc", "Unsupported format: ."},
      {"trailing.", "Unsupported format: ."},
      {"x.doc", "Unsupported format: .doc"},
      {"x.ppt", "Unsupported format: .ppt"},
      {"x.ods", "Unsupported format: .ods"},
      {"x.xlsb", "Unsupported format: .xlsb"},
      {"x.HTM", "Unsupported format: .htm"},
      {"x.gif", "Unsupported format: .gif"},
      {"x.\xc3\x84PFEL", "Unsupported format: .\xc3\xa4pfel"},
      {"x.\xff", "Unsupported format: ."},
  };
  for (const auto& c : cases) {
    const auto file = dir / c.name;
    // A success is expected here, so the file must be a real PDF. It has one page while outcome
    // asks for 2 to 3; clamping the range still leaves that page to read.
    if (std::string(c.name) == "Report.PDF") {
      testing::write_pdf(file, {testing::PdfPage{"a page"}});
    } else {
      write_file_atomic(file, "damaged or plain contents\n");
    }
    EXPECT_EQ(outcome(pdfium.access, file), c.outcome) << c.name;
  }
}

TEST(ReaderChoiceTest, APictureIsOneUnitReadWithoutOpeningTheFile) {
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  // The path names no file and the range 4 to 9 lies past the single unit, yet neither matters for
  // a picture.
  const auto units = documents::read_document_units(pdfium.access, std::nullopt, empty / "not-even-there.png", 4, 9);
  EXPECT_EQ(documents::to_json(units).dump(),
            R"({"doc_format":"image","unit_kind":"image","total_units":1,"units":[{"n":1,"label":"Image","text":"","low_text":true,"image_refs":["self"]}]})");
}

TEST(ReaderChoiceTest, TheUnitRangeCountsForPdfPagesOnly) {
  testing::TempDir dir;
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  // Each line alone is long enough to close a part, so the text makes two units. The range 2 to 2
  // would leave one if it applied to text.
  write_file_atomic(dir / "big.txt", std::string(30'000, 'y') + "\n" + std::string(30'000, 'y'));
  const auto text = documents::read_document_units(pdfium.access, std::nullopt, dir / "big.txt", 2, 2);
  EXPECT_EQ(text.units.size(), 2u);
  EXPECT_EQ(text.unit_kind, "window");
  EXPECT_EQ(documents::to_json(text.units[0]).dump().find("image_refs"), std::string::npos);
}

TEST(UnitRangeTest, StartAndEndAreClampedToTheDocument) {
  struct Case {
    std::uint32_t total;
    std::optional<std::uint32_t> start, end;
    std::uint32_t from, to;
  };
  const Case cases[] = {
      {10, std::nullopt, std::nullopt, 1, 10}, {10, 8, 20, 8, 10}, {10, 0, 0, 1, 1},  {10, 11, std::nullopt, 10, 10},
      {10, 5, 3, 5, 5},                         {12, 3, 5, 3, 5},   {1, 1, 1, 1, 1},   {0, 1, 5, 0, 0},
  };
  // With a total of 10, 8 to 20 ends at 10, and 5 to 3 becomes 5 to 5 because the end is raised to
  // the start. A total of 0 gives 0 to 0.
  for (const auto& c : cases) {
    const auto r = documents::unit_range(c.total, c.start, c.end);
    EXPECT_EQ(r.start, c.from) << c.total;
    EXPECT_EQ(r.end, c.to) << c.total;
  }
}

}  // namespace
}  // namespace zelt
