/*
 * Checks which rows and columns of a sheet reach its text. The used range runs from the first to
 * the last cell with a value, tabs separate its columns and line ends its rows, and gaps inside it
 * stay as empty fields. After 500 rows the text stops and a closing line counts the rest. Two
 * helpers build rows holding their own number and the text expected from them; the other cases
 * spell out the sheet's XML.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "documents/workbook/read_sheet_units.h"
#include "support/test_core.h"
#include "support/workbook_fixtures.h"

namespace zelt {
namespace {

std::string numbered_rows(int count, int first_row = 1) {
  std::string data;
  for (int r = first_row; r < first_row + count; ++r) data += testing::xlsx_number_row(r, {std::to_string(r)});
  return data;
}

std::string expected_lines(int count, int first = 1) {
  std::string out;
  // The line end goes before every number but the first, since a sheet's text does not end with
  // one.
  for (int r = first; r < first + count; ++r) out += (out.empty() ? "" : "\n") + std::to_string(r);
  return out;
}

TEST(WorkbookRowsTest, AtMostFiveHundredRowsAreWrittenAndTheRestCounted) {
  struct Case {
    const char* story;
    int rows;
    std::string text;
  };
  const Case cases[] = {
      {"501 rows leave one out", 501,
       expected_lines(500) + "\n(truncated: 1 more rows; full data available on demand)"},
      {"exactly 500 rows need no line", 500, expected_lines(500)},
      {"1200 rows leave 700 out", 1200,
       expected_lines(500) + "\n(truncated: 700 more rows; full data available on demand)"},
      {"one row", 1, "1"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_xlsx(dir / "rows.xlsx", {{"Rows", numbered_rows(c.rows)}});
    const auto units = documents::read_sheet_units(dir / "rows.xlsx");
    EXPECT_EQ(units.units.at(0).text, c.text) << c.story;
  }
}

TEST(WorkbookRowsTest, TheRangeRunsFromTheFirstUsedCellNotFromA1) {
  struct Case {
    const char* story;
    std::string sheet_data;
    std::string text;
  };
  // A range from B2 to E4 is four columns wide, so its blank row 3 is three tabs. In the case
  // without references, the second row starts again at column A, which widens the range and puts a
  // tab before row 3. Rows 2 to 700 make 699, of which 500 are written and 199 counted.
  const Case cases[] = {
      {"a range starting at C5",
       R"(<row r="5"><c r="C5"><v>1</v></c><c r="D5"><v>2</v></c></row><row r="6"><c r="D6"><v>3</v></c></row>)",
       "1\t2\n\t3"},
      {"empty cells and rows leave empty fields",
       R"(<row r="2"><c r="B2"><v>1</v></c><c r="C2" s="3"/><c r="E2"><v>5</v></c></row>)"
       R"(<row r="4"><c r="C4"><v>9</v></c></row>)",
       "1\t\t\t5\n\t\t\t\n\t9\t\t"},
      {"cells without a reference follow the one before them",
       R"(<row r="3"><c r="B3"><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row><row><c><v>4</v></c></row>)",
       "\t1\t2\t3\n4\t\t\t"},
      {"a sheet without cells has no text", R"(<row r="1"><c r="A1" s="2"/></row>)", ""},
      {"a sheet without rows has no text", "", ""},
      {"rows stored out of order are still counted from the first",
       R"(<row r="700"><c r="A700"><v>700</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)",
       "2" + std::string(499, '\n') + "\n(truncated: 199 more rows; full data available on demand)"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_xlsx(dir / "range.xlsx", {{"Range", c.sheet_data}});
    EXPECT_EQ(documents::read_sheet_units(dir / "range.xlsx").units.at(0).text, c.text) << c.story;
  }
}

TEST(WorkbookRowsTest, OpenDocumentRepeatsCountTowardTheRange) {
  const std::string cell = R"(<table:table-cell office:value-type="float" office:value="1"/>)";
  const std::string blank = R"(<table:table-cell table:number-columns-repeated="3"/>)";
  testing::TempDir dir;
  // The two blank rows on top and the three blank columns on the left fall outside the used range,
  // although the rows repeat their blanks 1,024 times. What remains is D3 to F6: the repeated x
  // fills two columns, and each of the three repeated rows ends in two empty fields.
  testing::write_ods(
      dir / "repeats.ods",
      {{"Repeats",
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
        "<table:table-row>" + blank + cell + R"(<table:table-cell office:value-type="string" table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell>)" +
            "</table:table-row>" + R"(<table:table-row table:number-rows-repeated="3">)" + blank + cell +
            "</table:table-row>"}});
  EXPECT_EQ(documents::read_sheet_units(dir / "repeats.ods").units.at(0).text, "1\tx\tx\n1\t\t\n1\t\t\n1\t\t");
}

}  // namespace
}  // namespace zelt
