/*
 * Has xlwt write a real .xls through a Python script, then reads it with the doc_read_units call
 * of a test core and compares the whole JSON answer. The script must run first, since it creates
 * the workbook that both rounds of the loop use. The test needs /usr/bin/python3 with the xlwt
 * module and fails, rather than skips, without it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/files.h"
#include "command_table/calls.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Debian's python3-xlwt writes the .xls the way older Excel tools do: RK and
// NUMBER cells, a shared string table, BOOLERR cells and formulas without a
// cached result. Run with Debian's own Python, which has the module.
constexpr const char* kScript = R"(import datetime, sys, xlwt
book = xlwt.Workbook()
figures = book.add_sheet('Figures')
for c, title in enumerate(['Name', 'Count', 'Ratio', 'Done', 'When', 'Twice']):
    figures.write(0, c, title)
figures.write(1, 0, 'Anna')
figures.write(1, 1, 42)
figures.write(1, 2, 0.25)
figures.write(1, 3, True)
figures.write(1, 4, datetime.date(2024, 1, 1), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
figures.write(1, 5, xlwt.Formula('B2*2'))
figures.write(2, 0, 'Bo ' + 'long ' * 2000)
figures.write(2, 1, 3.0)
figures.write(2, 2, 1e21)
figures.write(2, 3, False)
figures.row(2).set_cell_error(4, '#DIV/0!')
long = book.add_sheet('Long')
for r in range(501):
    long.write(r + 2, 1, r + 1)
    long.write(r + 2, 2, 'row %d' % (r + 1))
book.save(sys.argv[1])
)";

// Rows "r<tab>row r" joined by line breaks: lines_of(1, 2) gives "1\trow 1\n2\trow 2". This
// matches the sheet "Long", whose cells start at the third row and second column; the blank rows
// and column before them do not appear.
std::string lines_of(int first, int count) {
  std::string out;
  for (int r = first; r < first + count; ++r) out += (out.empty() ? "" : "\n") + std::to_string(r) + "\trow " + std::to_string(r);
  return out;
}

TEST(XlwtWorkbookTest, AnXlsWrittenByXlwtReadsThroughDocReadUnits) {
  testing::TestCore t;
  const fs::path folder = t.data_dir / "documents";
  create_dirs(folder);
  write_file_atomic(folder / "make.py", kScript);
  const fs::path book = folder / "figures.xls";
  // The command goes through a shell, so both paths are in single quotes to survive spaces.
  const std::string command = "/usr/bin/python3 '" + (folder / "make.py").string() + "' '" + book.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "python3-xlwt is needed (scripts/deps.sh installs it)";

  // 10,003 characters, more than one BIFF record can hold, so the shared string has to be pieced
  // together from a continued record. Its trailing blank must survive too.
  const std::string long_text = "Bo " + [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "long ";
    return s;
  }();
  // The date comes out as its serial number, 45292 for 2024-01-01, in spite of the cell's date
  // format, and 1e21 is written out in full digits. The formula has no stored result, so Anna's
  // row ends in a tab with nothing after it. "Long" has 501 rows: 500 are shown and the last line
  // counts the 1 left out. Objects are compared whole, so an additional key in the answer fails
  // the test as well.
  const Json expected = {
      {"doc_format", "xlsx"},
      {"unit_kind", "sheet"},
      {"total_units", 2},
      {"units",
       {{{"n", 1},
         {"label", "Sheet: Figures"},
         {"text", "Name\tCount\tRatio\tDone\tWhen\tTwice\nAnna\t42\t0.25\ttrue\t45292\t\n" + long_text +
                      "\t3\t1000000000000000000000\tfalse\t#DIV/0!\t"},
         {"low_text", false}},
        {{"n", 2},
         {"label", "Sheet: Long"},
         {"text", lines_of(1, 500) + "\n(truncated: 1 more rows; full data available on demand)"},
         {"low_text", false}}}}};
  for (const char* name : {"figures.xls", "Figures.XLS"}) {
    // The first name is the workbook itself, and copy_file reports an error when source and target
    // are the same file.
    if (fs::path(name) != book.filename()) fs::copy_file(book, folder / name, fs::copy_options::overwrite_existing);
    const auto answer = call_text(*t.core, "doc_read_units", dump_compact(Json{{"args", {{"path", (folder / name).string()}}}}));
    ASSERT_TRUE(answer.ok) << answer.value.dump();
    EXPECT_EQ(answer.value, expected) << name;
  }
}

}  // namespace
}  // namespace zelt
