/*
 * Checks the text shown for one cell of each kind in three spreadsheet formats: Office Open XML,
 * OpenDocument and the older binary Excel records. Each format's test puts one case per row in a
 * single column, writes a workbook to a temporary directory, reads it back and splits the sheet's
 * text at line ends, so line i answers case i. The formats share most expectations: numbers come
 * out as plain decimals, booleans as true or false, and errors by their Excel names. A cell with
 * no value gives an empty line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "documents/workbook/cell_value.h"
#include "documents/workbook/read_sheet_units.h"
#include "support/test_core.h"
#include "support/workbook_fixtures.h"
#include "support/xls_fixtures.h"

namespace zelt {
namespace {

// The one sheet's lines, each holding the text of one cell.
std::vector<std::string> sheet_lines(const std::filesystem::path& file) {
  const auto units = documents::read_sheet_units(file);
  std::vector<std::string> lines;
  // A workbook that yields no unit makes at throw, which fails the test instead of reading past
  // the end.
  const std::string& text = units.units.at(0).text;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // The piece after the last line end is kept even when empty. Blank cells therefore still count
    // as lines, and the size checks in the tests notice a row that went missing.
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

struct Case {
  std::string cell;  // the cell as the format stores it
  std::string shown;
};

// No exponent is ever shown: 1e21 is written out with all its zeros and 1e-7 as 0.0000001. The
// digits stop as soon as they identify the double, so 0.1 stays 0.1 and a third takes sixteen
// digits.
TEST(WorkbookCellTextTest, FloatsAreTheShortestFixedDecimal) {
  struct Number {
    double value;
    const char* shown;
  };
  const Number numbers[] = {{3.0, "3"},        {0.25, "0.25"}, {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"},
                            {-2.5, "-2.5"},    {0.1, "0.1"},   {45292.0, "45292"},             {45292.5, "45292.5"},
                            {1.0 / 3, "0.3333333333333333"}};
  for (const auto& n : numbers) EXPECT_EQ(documents::float_display_text(n.value), n.shown) << n.shown;
  EXPECT_EQ(documents::cell_display_text(std::int64_t{-42}), "-42");
}

TEST(WorkbookCellTextTest, OfficeOpenXmlCells) {
  struct XlsxCase {
    const char* attributes;  // of <c>, beside its reference
    const char* inside;
    const char* shown;
  };
  const XlsxCase cases[] = {
      {"", "<v>42</v>", "42"},
      {"", "<v>3.0</v>", "3"},
      {"", "<v>0.25</v>", "0.25"},
      {"", "<v>1E+21</v>", "1000000000000000000000"},
      {"", "<v>1E-7</v>", "0.0000001"},
      {R"( t="s")", "<v>0</v>", "Fish & chips"},
      {R"( t="s")", "<v>1</v>", "rich text"},
      {R"( t="s")", "<v>2</v>", " "},
      {R"( t="b")", "<v>1</v>", "true"},
      {R"( t="b")", "<v>0</v>", "false"},
      {R"( t="e")", "<v>#DIV/0!</v>", "#DIV/0!"},
      // 2024-01-01 with a date format is the number it is stored as.
      {R"( s="1")", "<v>45292</v>", "45292"},
      {R"( t="d")", "<v>2024-01-01T12:30:00</v>", "2024-01-01T12:30:00"},
      {R"( s="1")", "", ""},
      {R"( t="inlineStr")", "<is><t>in</t><r><t>line</t></r><rPh><t>guide</t></rPh></is>", "inline"},
      {R"( t="str")", R"(<f>A1&amp;"x"</f><v>from a formula</v>)", "from a formula"},
      {R"( t="str")", "<f>NOW()</f>", ""},
      {"", "<v>7</v>", "7"},
  };
  std::string data;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    data += fmt::format(R"(<row r="{0}"><c r="A{0}"{1}>{2}</c></row>)", i + 1, cases[i].attributes, cases[i].inside);
  testing::TempDir dir;
  // Cells of type s hold an index into these strings. String 1 is stored as two runs that must be
  // joined, and string 2 is a single blank that must survive as text.
  testing::write_xlsx(dir / "cells.xlsx", {{"Cells", data}},
                      {"<t>Fish &amp; chips</t>", R"(<r><t>rich</t></r><r><t xml:space="preserve"> text</t></r>)",
                       R"(<t xml:space="preserve"> </t>)"});
  const auto lines = sheet_lines(dir / "cells.xlsx");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].shown) << cases[i].inside;
}

TEST(WorkbookCellTextTest, OpenDocumentCells) {
  // For numbers, dates, times and booleans the stored value wins over the paragraph beside it:
  // 12.5 is shown, not "12,50 €". Strings and errors take the paragraph, leaving out an
  // annotation's text.
  const Case cases[] = {
      {R"(office:value-type="float" office:value="42"><text:p>42</text:p>)", "42"},
      {R"(office:value-type="float" office:value="3.0"><text:p>3.00</text:p>)", "3"},
      {R"(office:value-type="float" office:value="0.25">)", "0.25"},
      {R"(office:value-type="float" office:value="1E+21">)", "1000000000000000000000"},
      {R"(office:value-type="float" office:value="1E-7">)", "0.0000001"},
      {R"(office:value-type="percentage" office:value="0.5"><text:p>50%</text:p>)", "0.5"},
      {R"(office:value-type="currency" office:currency="EUR" office:value="12.5"><text:p>12,50 €</text:p>)", "12.5"},
      {R"(office:value-type="string"><text:p>Fish <text:span>&amp;</text:span> chips</text:p>)", "Fish & chips"},
      {R"(office:value-type="string"><text:p>two<text:s text:c="2"/>gaps<text:tab/>and a tab</text:p>)",
       "two  gaps\tand a tab"},
      {R"(office:value-type="string"><office:annotation><text:p>a note</text:p></office:annotation><text:p>shown</text:p>)",
       "shown"},
      {R"(office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p>)", "true"},
      {R"(office:value-type="boolean" office:boolean-value="false">)", "false"},
      {R"(office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p>)",
       "#DIV/0!"},
      {R"(office:value-type="date" office:date-value="2024-01-01"><text:p>01/01/24</text:p>)", "2024-01-01"},
      {R"(office:value-type="date" office:date-value="2024-01-01T12:30:00">)", "2024-01-01T12:30:00"},
      {R"(office:value-type="time" office:time-value="PT12H30M00S"><text:p>12:30</text:p>)", "PT12H30M00S"},
      {R"(table:style-name="ce1">)", ""},
      {R"(office:value-type="float" office:value="7">)", "7"},
  };
  std::string rows;
  // Each case begins inside the cell's start tag and brings the closing bracket itself, so it can
  // set both attributes and content. The styled cell without a value comes next to last on
  // purpose: the filled one after it keeps its row inside the used range.
  for (const auto& c : cases)
    rows += "<table:table-row><table:table-cell " + c.cell + "</table:table-cell></table:table-row>";
  testing::TempDir dir;
  testing::write_ods(dir / "cells.ods", {{"Cells", rows}});
  const auto lines = sheet_lines(dir / "cells.ods");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].shown) << cases[i].cell;
}

TEST(WorkbookCellTextTest, OlderExcelCells) {
  using namespace testing;
  // Builds the eight-byte result of a formula that is not a number. The two 0xFF bytes at the end
  // mark it as such, byte 0 gives the kind (0 text, 1 boolean, 2 error, 3 empty) and byte 2
  // carries the boolean or error code.
  const auto special = [](std::uint8_t kind, std::uint8_t value) {
    std::string result(8, '\0');
    result[0] = static_cast<char>(kind);
    result[2] = static_cast<char>(value);
    result[6] = result[7] = static_cast<char>(0xFF);
    return result;
  };
  struct XlsCase {
    std::string records;  // at row r, column 0
    std::string shown;
  };
  std::vector<XlsCase> cases;
  // Gives the row for the next case. It is called while the argument of push_back is being built,
  // before the vector grows, so the row always equals the case's index.
  const auto at = [&] { return static_cast<std::uint16_t>(cases.size()); };
  cases.push_back({biff_number(at(), 0, 42), "42"});
  cases.push_back({biff_number(at(), 0, 3.0), "3"});
  cases.push_back({biff_number(at(), 0, 0.25), "0.25"});
  cases.push_back({biff_number(at(), 0, 1e21), "1000000000000000000000"});
  cases.push_back({biff_number(at(), 0, 1e-7), "0.0000001"});
  // The two low bits of an RK number are flags: 2 marks an integer in the upper 30 bits, and 1
  // asks for a division by 100. So (123 << 2) | 3 is 123 / 100 = 1.23.
  cases.push_back({biff_rk(at(), 0, (5u << 2) | 2u), "5"});
  // The shift keeps the sign in the top bit, so the reader has to bring the integer back with its
  // sign to get -3.
  cases.push_back({biff_rk(at(), 0, (static_cast<std::uint32_t>(-3) << 2) | 2u), "-3"});
  cases.push_back({biff_rk(at(), 0, (123u << 2) | 3u), "1.23"});
  // With both flags clear, the value is the upper half of a double whose lower half is zero;
  // 0x3FE00000 gives 0.5.
  cases.push_back({biff_rk(at(), 0, 0x3FE00000u), "0.5"});
  cases.push_back({biff_label_sst(at(), 0, 1), "second"});
  // The single byte 0xE9 has to come out as the two UTF-8 bytes of é.
  cases.push_back({biff_label(at(), 0, "caf\xe9"), "caf\xc3\xa9"});
  cases.push_back({biff_boolerr(at(), 0, 1, false), "true"});
  cases.push_back({biff_boolerr(at(), 0, 0, false), "false"});
  cases.push_back({biff_boolerr(at(), 0, 0x07, true), "#DIV/0!"});
  cases.push_back({biff_boolerr(at(), 0, 0x2A, true), "#N/A"});
  cases.push_back({biff_boolerr(at(), 0, 0x1D, true), "#NAME?"});
  cases.push_back({biff_number(at(), 0, 45292), "45292"});
  cases.push_back({biff_formula_number(at(), 0, 7.5), "7.5"});
  // A text result is not in the formula record itself but in a string record that follows it, so
  // the two are joined into one case.
  cases.push_back({biff_formula(at(), 0, special(0, 0)) + biff_string("text result"), "text result"});
  cases.push_back({biff_formula(at(), 0, special(1, 1)), "true"});
  cases.push_back({biff_formula(at(), 0, special(2, 0x17)), "#REF!"});
  cases.push_back({biff_formula(at(), 0, special(3, 0)), ""});
  cases.push_back({biff_number(at(), 0, 1), "1"});
  std::string records;
  for (const auto& c : cases) records += c.records;
  testing::TempDir dir;
  write_ole2(dir / "cells.xls", biff_workbook_stream({{"Cells", records}}, biff_sst({"first", "second"})));
  const auto lines = sheet_lines(dir / "cells.xls");
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].shown) << "row " << i;
}

}  // namespace
}  // namespace zelt
