// Workbooks as a Python library and LibreOffice write them, and formula cells
// whose results were never worked out: such a cell shows nothing, in every
// kind of workbook, and its sheet and the others read as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/workbook/read_sheet_units.h"
#include "support/test_core.h"
#include "support/workbook_fixtures.h"
#include "support/written_documents.h"
#include "support/xls_fixtures.h"

namespace zelt {
namespace {

using testing::written_document;

std::vector<std::string> sheet_texts(const std::filesystem::path& file) {
  std::vector<std::string> texts;
  for (const auto& unit : documents::read_sheet_units(file).units) texts.push_back(unit.label + "\n" + unit.text);
  return texts;
}

TEST(WrittenWorkbooksTest, AFormulaColumnWithoutResultsIsEmptyAndNoSheetIsLost) {
  const std::string tools = "Sheet: Tools\nTool\tChamber\tHours\nEtch-01\tA\t1250\nEtch-02\tB\t980.5";
  const std::string log = "Sheet: Log\nWhen\tNote\n2024-05-02\tReplaced the O-ring";
  struct Case {
    const char* writer;
    const char* file;
    std::string packages;
  };
  const Case cases[] = {
      {"openpyxl, formulas stored without results", "package-list.xlsx",
       "Sheet: Packages\nPackage\tVersion\tBytes\tSigned\tBuilt\tKiB\n"
       "recipe-core\t2.4.1\t524288\ttrue\t45292\t\n"
       "chamber-io\t1.0.0\t3072\tfalse\t45366\t"},
      {"LibreOffice, the same workbook worked out", "package-list-libreoffice.xlsx",
       "Sheet: Packages\nPackage\tVersion\tBytes\tSigned\tBuilt\tKiB\n"
       "recipe-core\t2.4.1\t524288\ttrue\t45292\t512\n"
       "chamber-io\t1.0.0\t3072\tfalse\t45366\t3"},
      {"LibreOffice's OpenDocument, with its dates as dates", "package-list-libreoffice.ods",
       "Sheet: Packages\nPackage\tVersion\tBytes\tSigned\tBuilt\tKiB\n"
       "recipe-core\t2.4.1\t524288\t1\t2024-01-01\t512\n"
       "chamber-io\t1.0.0\t3072\t0\t2024-03-15\t3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sheet_texts(written_document(c.file)), (std::vector<std::string>{tools, c.packages, log})) << c.writer;
}

// A text formula of an .xls reads as the text LibreOffice shows: from its
// STRING record, or, where LibreOffice stored a number in its place (a
// workbook it saved from its own results), worked out from the formula.
TEST(WrittenWorkbooksTest, AnXlsTextFormulaReadsAsItsText) {
  const std::string hosts =
      "Sheet: Hosts\nHost\tRelease\tLabel\tTwice\nbuild-01\t12\tDebian 12\t24\nbuild-02\t11\tbuild-02 runs Debian 12\t22";
  for (const char* file : {"release-labels.xls", "release-labels-worked-out.xls"})
    EXPECT_EQ(sheet_texts(written_document(file)), std::vector<std::string>{hosts}) << file;
}

// Each row: a text, the formula cell, a number; the formula's field stays
// empty between them.
TEST(WrittenWorkbooksTest, AFormulaWithoutItsResultIsAnEmptyCellInEveryKindOfWorkbook) {
  testing::TempDir dir;
  const std::vector<std::string> xlsx_formulas = {
      R"(<c r="B{0}"><f>C{0}/1024</f><v></v></c>)",
      R"(<c r="B{0}"><f>C{0}/1024</f><v/></c>)",
      R"(<c r="B{0}"><f>C{0}/1024</f></c>)",
      R"(<c r="B{0}" t="b"><f>C{0}&gt;1</f><v></v></c>)",
      R"(<c r="B{0}" t="str"><f>A{0}&amp;"!"</f><v></v></c>)",
      R"(<c r="B{0}" t="e"><f>1/0</f><v></v></c>)",
      R"(<c r="B{0}"><f t="shared" si="0"/><v> </v></c>)",
  };
  std::string sheet_data;
  for (std::size_t i = 0; i < xlsx_formulas.size(); ++i) {
    const std::string row = std::to_string(i + 1);
    std::string formula = xlsx_formulas[i];
    for (std::size_t at; (at = formula.find("{0}")) != std::string::npos;) formula.replace(at, 3, row);
    sheet_data += R"(<row r=")" + row + R"("><c r="A)" + row + R"(" t="inlineStr"><is><t>x</t></is></c>)" + formula +
                  R"(<c r="C)" + row + R"("><v>1</v></c></row>)";
  }
  testing::write_xlsx(dir / "formulas.xlsx", {{"S", sheet_data}});

  const std::vector<std::string> ods_formulas = {
      R"(table:formula="of:=[.C1]/1024" office:value-type="float"/>)",
      R"(table:formula="of:=[.C1]/1024" office:value-type="float" office:value=""/>)",
      R"(table:formula="of:=[.C1]&gt;1" office:value-type="boolean"/>)",
      R"x(table:formula="of:=TODAY()" office:value-type="date"/>)x",
      R"(table:formula="of:=[.A1]&amp;&quot;!&quot;" office:value-type="string"/>)",
  };
  std::string rows;
  for (const auto& formula : ods_formulas)
    rows += R"(<table:table-row><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>)"
            R"(<table:table-cell )" + formula +
            R"(<table:table-cell office:value-type="float" office:value="1"/></table:table-row>)";
  testing::write_ods(dir / "formulas.ods", {{"S", rows}});

  // A text formula's result follows in a STRING record; here it never came.
  const std::string text_result("\0\0\0\0\0\0\xff\xff", 8);
  std::string records;
  for (std::uint16_t row = 0; row < 2; ++row)
    records += testing::biff_label(row, 0, "x") + testing::biff_formula(row, 1, text_result) +
               testing::biff_number(row, 2, 1);
  testing::write_ole2(dir / "formulas.xls", testing::biff_workbook_stream({{"S", records}}));

  struct Case {
    const char* kind;
    const char* file;
    std::size_t rows;
  };
  const Case cases[] = {{"Office Open XML", "formulas.xlsx", xlsx_formulas.size()},
                        {"OpenDocument", "formulas.ods", ods_formulas.size()},
                        {"Excel 97", "formulas.xls", 2}};
  for (const auto& c : cases) {
    std::string expected = "Sheet: S\n";
    for (std::size_t i = 0; i < c.rows; ++i) expected += std::string(i ? "\n" : "") + "x\t\t1";
    EXPECT_EQ(sheet_texts(dir / c.file), std::vector<std::string>{expected}) << c.kind;
  }
}

// Only a formula's missing result is forgiven: a plain cell with an empty
// number still fails its sheet, and with it the workbook.
TEST(WrittenWorkbooksTest, AnEmptyNumberOutsideAFormulaStillFailsItsSheet) {
  testing::TempDir dir;
  testing::write_xlsx(dir / "bad.xlsx", {{"Fine", testing::xlsx_number_row(1, {"1"})},
                                         {"S", R"(<row r="1"><c r="A1"><v></v></c></row>)"}});
  try {
    documents::read_sheet_units(dir / "bad.xlsx");
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), "Sheet 'S' unreadable: cell A1 holds no number: ''");
  }
}

}  // namespace
}  // namespace zelt
