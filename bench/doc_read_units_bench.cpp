// Documents read into units through doc_read_units, as the page asks for
// them: a 200-page text PDF through PDFium and through the object model (the
// reader when PDFium is missing), and a 10 MB text file, beside a plain read
// of the same file's bytes. Counters: pages or MB per second of the fastest
// run, and the ratios between the paths.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/files.h"
#include "command_table/calls.h"
#include "support/pdf_builder.h"
#include "support/pdf_fixtures.h"
#include "support/test_core.h"

#include "bench_timing.h"

namespace zelt {
namespace {

using bench::seconds_of_run;
using bench::read_units;

namespace fs = std::filesystem;

constexpr int kPages = 200;
constexpr std::size_t kTextBytes = 10u << 20;

std::unique_ptr<testing::TestCore> reader_core(std::vector<fs::path> folders) {
  AppConfig config;
  config.pdfium.folders = std::move(folders);
  config.pdfium.system_library = "libpdfium-missing-for-bench.so";
  auto t = std::make_unique<testing::TestCore>(config);
  create_dirs(t->data_dir / "documents");
  return t;
}

void BM_DocReadUnits(benchmark::State& state) {
  auto with = reader_core({testing::build_pdfium_dir()});
  testing::TempDir empty;
  auto without = reader_core({empty.path()});
  std::vector<testing::PdfPage> pages;
  for (int p = 1; p <= kPages; ++p) {
    testing::PdfPage page;
    page.text = fmt::format("Page {} of a long report, a line of text that stands for a page of prose.", p);
    pages.push_back(page);
  }
  const fs::path pdf_with = with->data_dir / "documents" / "report.pdf";
  const fs::path pdf_without = without->data_dir / "documents" / "report.pdf";
  testing::write_pdf(pdf_with, pages);
  fs::copy_file(pdf_with, pdf_without);
  std::string text;
  while (text.size() < kTextBytes) text += "A line of a large exported log, as people keep them on disk.\n";
  text.resize(kTextBytes);
  const fs::path text_file = with->data_dir / "documents" / "export.txt";
  write_file_atomic(text_file, text);

  double pdfium = std::numeric_limits<double>::max(), model = pdfium, units = pdfium, plain = pdfium;
  for (auto _ : state) {
    pdfium = std::min(pdfium, seconds_of_run(state, [&] { return read_units(*with, pdf_with); }));
    model = std::min(model, seconds_of_run(state, [&] { return read_units(*without, pdf_without); }));
    units = std::min(units, seconds_of_run(state, [&] { return read_units(*with, text_file); }));
    plain = std::min(plain, seconds_of_run(state, [&] { return read_file_or_throw(text_file).size() == kTextBytes; }));
  }
  const double mb = static_cast<double>(kTextBytes) / (1024.0 * 1024.0);
  state.counters["pdfium_pages_per_s"] = kPages / pdfium;
  state.counters["object_model_pages_per_s"] = kPages / model;
  state.counters["object_model_vs_pdfium"] = pdfium / model;
  state.counters["text_units_mb_per_s"] = mb / units;
  state.counters["plain_read_mb_per_s"] = mb / plain;
  state.counters["text_units_vs_plain_read"] = plain / units;
}
BENCHMARK(BM_DocReadUnits)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
