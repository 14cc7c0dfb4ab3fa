/*
 * Builds small workbooks in a temporary folder, as Office Open XML, OpenDocument and Excel 97
 * files, reads them with read_sheet_units and compares what comes back with exact strings. Most
 * comparisons go through outcome, which folds a reading or its error message into one line, so a
 * table of cases can mix successes and failures. Image references and the low_text flag are not
 * part of that line and are checked on the units themselves. The expected doc_format is "xlsx" for
 * all three kinds of workbook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "documents/workbook/read_sheet_units.h"
#include "support/test_core.h"
#include "support/workbook_fixtures.h"
#include "support/xls_fixtures.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::ZipPart;

// Gives the format, unit kind and total, then "|n:label:text" for each unit: a lone sheet "Only"
// holding 5 becomes "xlsx/sheet/1|1:Sheet: Only:5". An AppError yields its bare message instead;
// any other exception passes through and fails the test.
std::string outcome(const fs::path& file) {
  try {
    const auto units = documents::read_sheet_units(file);
    std::string out = units.doc_format + "/" + units.unit_kind + "/" + std::to_string(units.total_units);
    for (const auto& u : units.units) out += "|" + std::to_string(u.n) + ":" + u.label + ":" + u.text;
    return out;
  } catch (const AppError& e) {
    return e.message();
  }
}

// "Data" has its one number in row 2, yet the tests expect its text to be just "3": the empty row
// above it leaves no blank line.
std::vector<testing::XlsxSheet> two_sheets() {
  return {{"Summary", testing::xlsx_number_row(1, {"1", "2"})}, {"Data", testing::xlsx_number_row(2, {"3"})}};
}

TEST(WorkbookUnitsTest, SheetsComeInWorkbookOrderWithTheirNames) {
  testing::TempDir dir;
  testing::write_xlsx(dir / "book.xlsx", two_sheets());
  EXPECT_EQ(outcome(dir / "book.xlsx"), "xlsx/sheet/2|1:Sheet: Summary:1\t2|2:Sheet: Data:3");
  const auto units = documents::read_sheet_units(dir / "book.xlsx");
  for (const auto& u : units.units) EXPECT_FALSE(u.low_text);

  // "Zeta" stands before "Alpha", so sorting by name would show. "Alpha" has no rows and still
  // counts as a unit, with empty text.
  testing::write_ods(dir / "book.ods", {{"Zeta", R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"},
                                        {"Alpha", ""}});
  EXPECT_EQ(outcome(dir / "book.ods"), "xlsx/sheet/2|1:Sheet: Zeta:1|2:Sheet: Alpha:");

  // The number of "Second" lies at row 3, column 2, and its text is still just "2", without
  // leading line breaks or tabs.
  testing::write_ole2(dir / "book.xls", testing::biff_workbook_stream({{"First", testing::biff_number(0, 0, 1)},
                                                                     {"Second", testing::biff_number(3, 2, 2)}}));
  EXPECT_EQ(outcome(dir / "book.xls"), "xlsx/sheet/2|1:Sheet: First:1|2:Sheet: Second:2");
}

TEST(WorkbookUnitsTest, TheKindComesFromTheExtensionAsWrittenElseEachIsTried) {
  testing::TempDir dir;
  // The sources have no extension, so the name each one is copied to below is all that can hint at
  // a kind.
  testing::write_xlsx(dir / "xlsx-bytes", two_sheets());
  testing::write_ods(dir / "ods-bytes", {{"Only", R"(<table:table-row><table:table-cell office:value-type="float" office:value="5"/></table:table-row>)"}});
  testing::write_ole2(dir / "xls-bytes", testing::biff_workbook_stream({{"Old", testing::biff_number(0, 0, 7)}}));
  // A binary workbook is a zip archive without the XML parts.
  testing::write_zip(dir / "xlsb-bytes", {{"xl/workbook.bin", std::string("\x83\x01\x00", 3)}});
  write_file_atomic(dir / "text-bytes", "just text\n");
  struct Case {
    const char* name;
    const char* bytes;
    std::string outcome;
  };
  // Extensions are matched with their case. "Calc.XLSX" holds OpenDocument bytes and reads,
  // because the upper-case ending is not taken as a kind and the formats are tried in turn;
  // "Wrong.xlsx" holds the same bytes and fails, because the lower-case ending settles the kind.
  // When no format fits, the message is "Cannot detect file format". A lower-case .xlsb is refused
  // with a message of its own.
  const Case cases[] = {
      {"Book.XLSX", "xlsx-bytes", "xlsx/sheet/2|1:Sheet: Summary:1\t2|2:Sheet: Data:3"},
      {"Book.xlsm", "xlsx-bytes", "xlsx/sheet/2|1:Sheet: Summary:1\t2|2:Sheet: Data:3"},
      {"Book.xlam", "xlsx-bytes", "xlsx/sheet/2|1:Sheet: Summary:1\t2|2:Sheet: Data:3"},
      {"Calc.XLSX", "ods-bytes", "xlsx/sheet/1|1:Sheet: Only:5"},
      {"Calc.ods", "ods-bytes", "xlsx/sheet/1|1:Sheet: Only:5"},
      {"Old.XLS", "xls-bytes", "xlsx/sheet/1|1:Sheet: Old:7"},
      {"Old.xla", "xls-bytes", "xlsx/sheet/1|1:Sheet: Old:7"},
      {"Binary.XLSX", "xlsb-bytes", "Failed to open spreadsheet: Cannot detect file format"},
      {"Notes.XLSX", "text-bytes", "Failed to open spreadsheet: Cannot detect file format"},
      {"Wrong.xlsx", "ods-bytes",
       "Failed to open spreadsheet: Missing xl/workbook.xml: No such file"},
      {"Wrong.ods", "xlsx-bytes", "Failed to open spreadsheet: Missing content.xml: No such file"},
      {"Wrong.xlsb", "xlsb-bytes", "Failed to open spreadsheet: the Excel binary workbook format (.xlsb) is not read"},
  };
  for (const auto& c : cases) {
    fs::copy_file(dir / c.bytes, dir / c.name, fs::copy_options::overwrite_existing);
    EXPECT_EQ(outcome(dir / c.name), c.outcome) << c.name;
  }
}

TEST(WorkbookUnitsTest, OneUnreadableSheetFailsTheWholeWorkbook) {
  testing::TempDir dir;
  // The row of "Broken" ends before its cell and row are closed, so the XML fails at the next
  // closing tag. Readable sheets stand on both sides of it, and the expected outcome has nothing
  // of either.
  testing::write_xlsx(dir / "broken.xlsx",
                      {{"Fine", testing::xlsx_number_row(1, {"1"})},
                       {"Broken", R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>x</v>)"},
                       {"Also fine", testing::xlsx_number_row(1, {"2"})}});
  EXPECT_EQ(outcome(dir / "broken.xlsx"),
            "Sheet 'Broken' unreadable: XML parse error in xl/worksheets/sheet2.xml: mismatched tag at line 1, column 197");
}

TEST(WorkbookUnitsTest, PicturesOfAnySheetAreListedOnTheFirstUnitOnly) {
  testing::TempDir dir;
  // image2 is stored ahead of image1, and the expected list keeps that archive order rather than
  // sorting. The drawing part is not under xl/media/, and "XL/media/" differs in case, so neither
  // is listed.
  testing::write_xlsx(dir / "pictures.xlsx", two_sheets(), {},
                      {ZipPart{"xl/media/image2.png", "png"}, ZipPart{"xl/drawings/drawing1.xml", "<xdr/>"},
                       ZipPart{"xl/media/image1.jpeg", "jpeg"}, ZipPart{"XL/media/image9.png", "case"}});
  const auto units = documents::read_sheet_units(dir / "pictures.xlsx");
  ASSERT_EQ(units.units.size(), 2u);
  EXPECT_EQ(units.units[0].image_refs, (std::vector<std::string>{"xl/media/image2.png", "xl/media/image1.jpeg"}));
  EXPECT_TRUE(units.units[1].image_refs.empty());

  testing::write_ole2(dir / "pictures.xls", testing::biff_workbook_stream({{"Old", testing::biff_number(0, 0, 7)}}));
  EXPECT_TRUE(documents::read_sheet_units(dir / "pictures.xls").units.at(0).image_refs.empty());
}

TEST(WorkbookUnitsTest, AWorkbookWithoutSheetsHasNoUnits) {
  testing::TempDir dir;
  // The picture has no first unit to be listed on; the reading must still succeed with a total of
  // 0.
  testing::write_xlsx(dir / "empty.xlsx", {}, {}, {ZipPart{"xl/media/image1.png", "png"}});
  EXPECT_EQ(outcome(dir / "empty.xlsx"), "xlsx/sheet/0");
}

}  // namespace
}  // namespace zelt
