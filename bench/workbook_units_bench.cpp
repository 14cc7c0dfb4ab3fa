// A workbook read into units through doc_read_units: one sheet of 100,000
// rows of five cells (numbers, shared texts, a boolean), of which only the
// first 500 are written, beside a plain inflation of the same sheet part with
// libzip. Counters: rows scanned per second of the fastest run, and the ratio
// to the plain inflation. And a workbook of a few hundred KB whose shared
// string table is 52 million empty items, refused at the table's cap, beside
// the 100,000-row workbook read in the same run: the seconds of its fastest
// refusal and their ratio to that read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "core/files.h"
#include "command_table/calls.h"
#include "documents/zip/document_zip.h"
#include "support/test_core.h"
#include "support/office_fixtures.h"
#include "support/workbook_fixtures.h"

#include "bench_timing.h"

namespace zelt {
namespace {

using bench::seconds_of_run;

namespace fs = std::filesystem;

constexpr int kRows = 100'000;

std::string sheet_rows() {
  std::string data;
  for (int r = 1; r <= kRows; ++r)
    data += fmt::format(
        R"(<row r="{0}"><c r="A{0}"><v>{0}</v></c><c r="B{0}"><v>{1}</v></c><c r="C{0}" t="s"><v>{2}</v></c>)"
        R"(<c r="D{0}" t="b"><v>{3}</v></c><c r="E{0}" s="1"><v>45292</v></c></row>)",
        r, r * 0.25, r % 3, r % 2);
  return data;
}

void BM_WorkbookReadUnits(benchmark::State& state) {
  testing::TestCore t;
  create_dirs(t.data_dir / "documents");
  const fs::path book = t.data_dir / "documents" / "rows.xlsx";
  testing::write_xlsx(book, {{"Rows", sheet_rows()}}, {"<t>north</t>", "<t>south</t>", "<t>east &amp; west</t>"});
  const std::string payload = dump_compact(Json{{"args", {{"path", book.string()}}}});

  double read = std::numeric_limits<double>::max(), inflate = read;
  for (auto _ : state) {
    read = std::min(read, seconds_of_run(state, [&] { return call_text(*t.core, "doc_read_units", payload).ok; }));
    inflate = std::min(inflate, seconds_of_run(state, [&] {
                         documents::DocumentZip zip(book);
                         return zip.read("xl/worksheets/sheet1.xml").ok();
                       }));
  }
  state.counters["xlsx_100k_rows_per_s"] = kRows / read;
  state.counters["inflate_only_rows_per_s"] = kRows / inflate;
  state.counters["xlsx_vs_inflate_only"] = inflate / read;
}
BENCHMARK(BM_WorkbookReadUnits)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_EmptyStringsWorkbookRefused(benchmark::State& state) {
  testing::TestCore t;
  create_dirs(t.data_dir / "documents");
  const fs::path rows = t.data_dir / "documents" / "rows.xlsx";
  testing::write_xlsx(rows, {{"Rows", sheet_rows()}}, {"<t>north</t>", "<t>south</t>", "<t>east &amp; west</t>"});
  const fs::path empty = t.data_dir / "documents" / "empty.xlsx";
  testing::write_repeated_zip(
      empty,
      {{"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)",
        "", 0, ""},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="rId1" Type="t/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)", "",
        0, ""},
       {"xl/worksheets/sheet1.xml", "<worksheet><sheetData></sheetData></worksheet>", "", 0, ""},
       {"xl/sharedStrings.xml", "<sst>", "<si/>", 52'000'000, "</sst>"}},
      9);
  const auto payload = [](const fs::path& file) { return dump_compact(Json{{"args", {{"path", file.string()}}}}); };

  double refuse = std::numeric_limits<double>::max(), read = refuse;
  for (auto _ : state) {
    refuse = std::min(refuse, seconds_of_run(state, [&] { return !call_text(*t.core, "doc_read_units", payload(empty)).ok; }));
    read = std::min(read, seconds_of_run(state, [&] { return call_text(*t.core, "doc_read_units", payload(rows)).ok; }));
  }
  state.counters["empty_strings_refused_s"] = refuse;
  state.counters["xlsx_100k_rows_read_s"] = read;
  state.counters["refused_vs_100k_rows_read"] = refuse / read;
}
BENCHMARK(BM_EmptyStringsWorkbookRefused)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
