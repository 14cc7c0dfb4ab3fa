/*
 * Feeds the workbook reader files that are damaged, oversized or inconsistent, and checks the
 * exact sentence each one ends in. Problems within a sheet name the sheet and usually the cell,
 * while a file that cannot be opened as a workbook gets a sentence about the whole. A second group
 * checks the limits: huge repeats stay compact, the text held by cells and the text written out
 * are both capped, and so is the number of sheets. Most tests write a small workbook and compare
 * one string; the cap on written text is tested directly on cells in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/workbook/read_sheet_units.h"
#include "documents/workbook/sheet_text.h"
#include "documents/workbook/workbook_error.h"
#include "support/test_core.h"
#include "support/workbook_fixtures.h"
#include "support/xls_fixtures.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// The last unit's text, where the hostile part shows, or the sentence the
// reading fails with.
std::string last_unit_or_error(const fs::path& file) {
  try {
    const auto units = documents::read_sheet_units(file);
    // Only the last unit is looked at, so a test with several sheets must put the damaged one
    // last.
    return units.units.empty() ? "no units" : units.units.back().text;
  } catch (const AppError& e) {
    return e.message();
  }
}

// A spreadsheet whose rows and columns repeat a value a million times reads
// as its first 500 rows and a count, without ever writing the repeats out.
TEST(HostileWorkbookTest, RepeatedRowsAndColumnsStayRuns) {
  testing::TempDir dir;
  testing::write_ods(
      dir / "huge.ods",
      {{"Huge",
        R"(<table:table-row table:number-rows-repeated="1000000">)"
        R"(<table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="1048576"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="1048576"/></table:table-row>)"}});
  // Builds 500 x's with 499 line ends between them, 999 characters in all: even positions get the
  // letter and odd ones keep the line end. The count expected after them is 1,000,000 - 500 =
  // 999,500, so neither the blank rows at the end nor the blank columns beside each x widen the
  // used range.
  std::string lines(500 * 2 - 1, '\n');
  for (std::size_t i = 0; i < lines.size(); i += 2) lines[i] = 'x';
  EXPECT_EQ(last_unit_or_error(dir / "huge.ods"),
            lines + "\n(truncated: 999500 more rows; full data available on demand)");
}

TEST(HostileWorkbookTest, CellsTheReaderCannotResolveFailTheirSheet) {
  struct Case {
    const char* story;
    std::string sheet_data;
    std::string error;
  };
  // XFD is the last of 16,384 columns and 1,048,576 the last row, so XFE1 and A1048577 are the
  // first cells past each edge. A cell without a reference takes the column after the one before
  // it, which is how the cell after XFD1 runs out of the sheet.
  const Case cases[] = {
      {"a shared string past the table", R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>3</v></c></row>)",
       "Sheet 'S' unreadable: cell B1 names shared string 3, past the table of 1 strings"},
      {"a reference beyond the last column", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)",
       "Sheet 'S' unreadable: cell reference XFE1 lies beyond XFD1048576"},
      {"a reference beyond the last row", R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)",
       "Sheet 'S' unreadable: cell reference A1048577 lies beyond XFD1048576"},
      {"a reference that is none", R"(<row r="1"><c r="1A"><v>1</v></c></row>)",
       "Sheet 'S' unreadable: cell reference '1A' cannot be read"},
      {"the cell after XFD", R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)",
       "Sheet 'S' unreadable: cell XFE1 lies beyond XFD1048576"},
      {"a number that is none", R"(<row r="1"><c r="A1"><v>12abc</v></c></row>)",
       "Sheet 'S' unreadable: cell A1 holds no number: '12abc'"},
      {"an infinite number", R"(<row r="1"><c r="A1"><v>inf</v></c></row>)",
       "Sheet 'S' unreadable: cell A1 holds no number: 'inf'"},
      {"a boolean that is none", R"(<row r="1"><c r="A1" t="b"><v>yes</v></c></row>)",
       "Sheet 'S' unreadable: cell A1 holds no boolean: 'yes'"},
      {"an unknown type", R"(<row r="1"><c r="A1" t="q"><v>1</v></c></row>)",
       "Sheet 'S' unreadable: cell A1 has the unknown type 'q'"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The table holds one string, so index 0 in A1 resolves and the error names B1, whose index 3
    // does not.
    testing::write_xlsx(dir / "bad.xlsx", {{"S", c.sheet_data}}, {"<t>one</t>"});
    EXPECT_EQ(last_unit_or_error(dir / "bad.xlsx"), c.error) << c.story;
  }
}

TEST(HostileWorkbookTest, OpenDocumentCellsTheReaderCannotResolveFailTheirSheet) {
  struct Case {
    const char* story;
    std::string rows;
    std::string error;
  };
  // Blanks may repeat past the edge, as the test of repeated rows shows, but values may not. Here
  // 16,000 blanks and 1,000 values would end at column 17,000, and the error names the first cell
  // outside, XFE1. Likewise two million rows of a value fail at row 1,048,577.
  const Case cases[] = {
      {"a value repeated past the last column",
       R"(<table:table-row><table:table-cell table:number-columns-repeated="16000"/><table:table-cell office:value-type="float" office:value="1" table:number-columns-repeated="1000"/></table:table-row>)",
       "Sheet 'S' unreadable: cell XFE1 lies beyond XFD1048576"},
      {"a value repeated past the last row",
       R"(<table:table-row table:number-rows-repeated="2000000"><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)",
       "Sheet 'S' unreadable: cell A1048577 lies beyond XFD1048576"},
      {"a float without its value",
       R"(<table:table-row><table:table-cell office:value-type="float"/></table:table-row>)",
       "Sheet 'S' unreadable: cell A1 of type float has no office:value"},
      {"an unknown value type",
       R"(<table:table-row><table:table-cell office:value-type="complex"/></table:table-row>)",
       "Sheet 'S' unreadable: cell A1 has the unknown value type 'complex'"},
      {"a repeat that is no number",
       R"(<table:table-row table:number-rows-repeated="many"><table:table-cell/></table:table-row>)",
       "Sheet 'S' unreadable: number-rows-repeated 'many' cannot be read"},
      {"blanks that would fill the memory",
       R"(<table:table-row><table:table-cell office:value-type="string"><text:p>a<text:s text:c="4000000000"/></text:p></table:table-cell></table:table-row>)",
       "Sheet 'S' unreadable: cell A1 holds more than 64 MiB of text"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The sound sheet in front shows that the error carries the name of the sheet that failed and
    // not of the first one.
    testing::write_ods(dir / "bad.ods", {{"Fine", ""}, {"S", c.rows}});
    EXPECT_EQ(last_unit_or_error(dir / "bad.ods"), c.error) << c.story;
  }
}

// A text stored once but shown in many cells counts for every cell kept, so
// a small workbook cannot fill the memory while it is read: the sheet fails
// with the cap's sentence.
TEST(HostileWorkbookTest, TheTextTheKeptCellsHoldIsCapped) {
  testing::TempDir dir;
  std::string shared_cells;
  std::string spaced_cells;
  // A hundred cells of about a megabyte each pass the 64 MiB cap in both files, though one text
  // alone is far below it. The first file stores its text once and points to it; the second stores
  // a count of blanks that grows only when read.
  for (int c = 0; c < 100; ++c) {
    shared_cells += R"(<c t="s"><v>0</v></c>)";
    spaced_cells +=
        R"(<table:table-cell office:value-type="string"><text:p>a<text:s text:c="1000000"/></text:p></table:table-cell>)";
  }
  testing::write_xlsx(dir / "shared.xlsx", {{"S", R"(<row r="1">)" + shared_cells + "</row>"}},
                      {"<t>" + std::string(1u << 20, 'a') + "</t>"});
  testing::write_ods(dir / "spaced.ods", {{"S", "<table:table-row>" + spaced_cells + "</table:table-row>"}});
  EXPECT_EQ(last_unit_or_error(dir / "shared.xlsx"), "Sheet 'S' unreadable: xl/worksheets/sheet1.xml cannot be read: "
                                          "the document holds more than 64 MiB of text");
  EXPECT_EQ(last_unit_or_error(dir / "spaced.ods"),
            "Sheet 'S' unreadable: content.xml cannot be read: the document holds more than 64 MiB of text");
}

// One long text shown in every cell of a wide range would write terabytes:
// the workbook's text is capped and the sheet that passes it fails. (The cap
// is 64 MiB; a smaller budget shows the rule without writing that much.)
TEST(HostileWorkbookTest, TheWorkbooksTextIsCapped) {
  documents::SheetCells cells(500);
  std::vector<documents::CellRun> row;
  // A single row would already write 16,384 times 1,000 letters, over 16 million bytes, so the
  // budget of 100,000 runs out within the first row. The run itself holds the text just once.
  row.push_back(documents::CellRun{0, 16384, documents::CellText{std::string(1000, 'a')}});
  cells.add_rows(0, 1'000'000, std::move(row));
  std::size_t budget = 100'000;
  EXPECT_THROW(
      {
        try {
          documents::sheet_text(cells, budget);
        } catch (const documents::WorkbookError& e) {
          EXPECT_STREQ(e.what(), "the workbook's text passes 64 MiB");
          // The exception is thrown on after its message is checked, because EXPECT_THROW would
          // otherwise see none and fail.
          throw;
        }
      },
      documents::WorkbookError);

  documents::SheetCells small(500);
  small.add(0, 0, documents::CellText{"abc"});
  // The budget is lowered by what was written: 5 - 3 leaves 2. A caller can so pass the same
  // variable on for the next sheet and cap them together.
  budget = 5;
  EXPECT_EQ(documents::sheet_text(small, budget), "abc");
  EXPECT_EQ(budget, 2u);
}

// Under its own extension (which doc_read_units does not take, but the
// workbook reader does) an OpenDocument spreadsheet past the sheet cap says
// the cap's sentence, which an upper-case name hides behind the kinds tried.
TEST(HostileWorkbookTest, AnOpenDocumentSpreadsheetOfTooManySheetsSaysSo) {
  testing::TempDir dir;
  std::string tables;
  // Counting from 0 through 10,000 makes 10,001 empty tables, enough to pass the cap without the
  // ones write_ods adds.
  for (int n = 0; n <= 10'000; ++n) tables += "<table:table/>";
  // write_ods names each table; these go inside the last one's end.
  testing::write_ods(dir / "sheets.ods", {{"A", "</table:table>" + tables + "<table:table>"}});
  EXPECT_EQ(last_unit_or_error(dir / "sheets.ods"),
            "Failed to open spreadsheet: content.xml cannot be read: entry content.xml holds more than 10,000 sheets");
}

TEST(HostileWorkbookTest, OlderExcelRecordsTheReaderCannotResolveFailTheirSheet) {
  using namespace testing;
  // A NUMBER record needs 14 bytes: two each for row, column and format, and eight for the double.
  // Ten bytes end in the middle of the value.
  const std::string cut_number = biff_record(0x0203, std::string(10, '\0'));
  struct Case {
    const char* story;
    std::string records;
    std::string globals;
    std::string error;
  };
  // The MULRK body describes one cell at column 0 but gives 5 as its last column, so its length
  // and its columns disagree. Its length of 12 is passed explicitly because the zero bytes would
  // otherwise end the string. Columns count from 0 in these records, so 20000 is ACOG.
  const Case cases[] = {
      {"a shared string past the table", biff_label_sst(0, 0, 2), biff_sst({"one", "two"}),
       "Sheet 'S' unreadable: cell A1 names shared string 2, past the table of 2 strings"},
      {"a cut NUMBER record", cut_number, "", "Sheet 'S' unreadable: truncated NUMBER record at offset 57"},
      {"a MULRK whose last column does not match", biff_record(0x00BD, std::string("\0\0\0\0\x0f\0\0\0\0\0\x05\0", 12)),
       "", "Sheet 'S' unreadable: truncated MULRK record at offset 57"},
      {"an unknown error code", biff_boolerr(0, 0, 0x99, true), "",
       "Sheet 'S' unreadable: cell A1 holds the unknown error code 0x99"},
      {"a column beyond XFD", biff_number(0, 20000, 1), "", "Sheet 'S' unreadable: cell ACOG1 lies beyond XFD1048576"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The shared strings belong to the workbook's globals and not to a sheet, which is why each
    // case gives them apart from its records.
    write_ole2(dir / "bad.xls", biff_workbook_stream({{"S", c.records}}, c.globals));
    EXPECT_EQ(last_unit_or_error(dir / "bad.xls"), c.error) << c.story;
  }
}

TEST(HostileWorkbookTest, OlderExcelFilesThatAreNoBiff8WorkbookFailToOpen) {
  using namespace testing;
  testing::TempDir dir;
  struct Case {
    const char* story;
    std::string stream;
    const char* stream_name;
    std::string error;
  };
  // This stream is well formed, so the cases that store it under another name fail by the stream's
  // name alone.
  const std::string sheets = biff_workbook_stream({{"S", biff_number(0, 0, 1)}});
  // Record 0x002F among the globals marks an encrypted workbook. The last case drops two bytes
  // from the closing four-byte record, which is a header without a body, so the cut header starts
  // four bytes before the full stream's end.
  const Case cases[] = {
      {"an Excel 95 workbook", sheets, "Book",
       "Failed to open spreadsheet: the workbook is in the Excel 5.0/95 format (BIFF5), which is not read"},
      {"BIFF5 records in a Workbook stream", biff_workbook_stream({{"S", ""}}, "", 0x0500), "Workbook",
       "Failed to open spreadsheet: BIFF version 0x0500 is older than Excel 97 (BIFF8) and is not read"},
      {"an encrypted workbook", biff_workbook_stream({{"S", ""}}, biff_record(0x002F, std::string(6, '\0'))), "Workbook",
       "Failed to open spreadsheet: the workbook is encrypted"},
      {"no workbook stream at all", sheets, "Other", "Failed to open spreadsheet: the compound file holds no Workbook stream"},
      {"a cut record header", sheets.substr(0, sheets.size() - 2), "Workbook",
       "Sheet 'S' unreadable: truncated record header at offset " + std::to_string(sheets.size() - 4)},
  };
  // Each pass replaces the same file, so the cases depend on nothing but their own stream and its
  // name.
  for (const auto& c : cases) {
    write_ole2(dir / "old.xls", c.stream, c.stream_name);
    EXPECT_EQ(last_unit_or_error(dir / "old.xls"), c.error) << c.story;
  }
}

}  // namespace
}  // namespace zelt
