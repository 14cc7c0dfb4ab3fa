// Pictures as the page fetches them: pdf_render_page of a text page at its
// default 1,200 pixels, and render_doc_image of a 4,000 × 3,000 photograph
// (JPEG) and of a 2,000-pixel PNG with transparency, each beside its baseline
// from the same run: the page's text read through doc_read_units, and the bare
// decoding of each picture. Counters: milliseconds per call of the fastest run
// and the ratio to the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "core/files.h"
#include "command_table/calls.h"
#include "imaging/jpeg_decode.h"
#include "imaging/png_decode.h"
#include "support/pdf_builder.h"
#include "support/pdf_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"

#include "bench_timing.h"

namespace zelt {
namespace {

using bench::seconds_of_run;
using bench::call_ok;

namespace fs = std::filesystem;

void BM_DocumentImages(benchmark::State& state) {
  AppConfig config;
  config.pdfium.folders = {testing::build_pdfium_dir()};
  config.pdfium.system_library = "libpdfium-missing-for-bench.so";
  testing::TestCore t(config);
  const fs::path documents = t.data_dir / "documents";
  create_dirs(documents);
  testing::PdfPage page;
  page.text = "A page of a service report, one line of text that stands for a page of prose.";
  page.rectangles = 40;
  testing::write_pdf(documents / "report.pdf", {page});
  const std::string jpeg = testing::jpeg_file(testing::pattern_image(4000, 3000, 3));
  const std::string png = testing::png_file(testing::pattern_image(2000, 1500, 4));
  write_file_atomic(documents / "photo.jpg", jpeg);
  write_file_atomic(documents / "diagram.png", png);
  const std::string pdf = (documents / "report.pdf").string();

  double render = std::numeric_limits<double>::max(), text = render, photo = render, photo_decode = render,
         diagram = render, diagram_decode = render;
  for (auto _ : state) {
    render = std::min(render, seconds_of_run(state, [&] { return call_ok(t, "pdf_render_page", {{"path", pdf}, {"page", 1}}); }));
    text = std::min(text, seconds_of_run(state, [&] { return call_ok(t, "doc_read_units", {{"path", pdf}}); }));
    photo = std::min(photo, seconds_of_run(state, [&] {
                       return call_ok(t, "render_doc_image", {{"path", (documents / "photo.jpg").string()}, {"image_ref", "self"}});
                     }));
    photo_decode = std::min(photo_decode, seconds_of_run(state, [&] { return imaging::decode_jpeg(jpeg).width == 4000; }));
    diagram = std::min(diagram, seconds_of_run(state, [&] {
                         return call_ok(t, "render_doc_image",
                                     {{"path", (documents / "diagram.png").string()}, {"image_ref", "self"}});
                       }));
    diagram_decode = std::min(diagram_decode, seconds_of_run(state, [&] { return imaging::decode_png(png).width == 2000; }));
  }
  state.counters["page_render_ms"] = render * 1000;
  state.counters["page_text_ms"] = text * 1000;
  state.counters["page_render_vs_text"] = render / text;
  state.counters["jpeg_4000_ms"] = photo * 1000;
  state.counters["jpeg_4000_decode_ms"] = photo_decode * 1000;
  state.counters["jpeg_4000_vs_decode"] = photo / photo_decode;
  state.counters["png_2000_alpha_ms"] = diagram * 1000;
  state.counters["png_2000_decode_ms"] = diagram_decode * 1000;
  state.counters["png_2000_vs_decode"] = diagram / diagram_decode;
}
BENCHMARK(BM_DocumentImages)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
