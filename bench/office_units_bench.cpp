// Slide decks and word-processing files read into units through
// doc_read_units: a 300-slide deck with speaker notes and a DOCX whose
// document.xml is 20 MB, beside a plain inflation of the same archive's
// entries with libzip. Counters: MB of XML per second of the fastest run, and
// the ratio to the plain inflation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/files.h"
#include "command_table/calls.h"
#include "documents/zip/document_zip.h"
#include "support/office_fixtures.h"
#include "support/test_core.h"

#include "bench_timing.h"

namespace zelt {
namespace {

using bench::seconds_of_run;
using bench::read_units;

namespace fs = std::filesystem;

constexpr int kSlides = 300;
// A floor for the running estimate in letter_parts, not the exact size of the XML it builds.
constexpr std::size_t kDocumentBytes = 20'000'000;

// Every entry inflated once, nothing parsed: what any reader must pay.
bool inflate_all(const fs::path& file, const std::vector<testing::ZipPart>& parts) {
  // The archive is opened inside the timed call, so the baseline pays for reading the zip
  // directory as well as for inflating. Entries are asked for by the names they were written
  // under, and the first one that can't be read ends the run with false.
  documents::DocumentZip zip(file);
  for (const auto& part : parts)
    if (!zip.read(part.name).ok()) return false;
  return true;
}

// Sums the sizes before compression, so the MB per second counters speak of XML, not of bytes in
// the archive.
std::size_t total_bytes(const std::vector<testing::ZipPart>& parts) {
  std::size_t n = 0;
  for (const auto& p : parts) n += p.bytes.size();
  return n;
}

// Gives 900 parts, three for each slide: the slide with a title and eight points, its
// relationships, and its notes. The rId2 named in the slide is the id its relationships part
// defines, so the two must change together.
std::vector<testing::ZipPart> deck_parts() {
  std::vector<testing::ZipPart> parts;
  for (int s = 1; s <= kSlides; ++s) {
    std::vector<std::string> paragraphs{fmt::format("Slide {}: quarterly figures", s)};
    for (int p = 0; p < 8; ++p)
      paragraphs.push_back(fmt::format("Point {} of slide {}, a line of the kind people put on slides.", p, s));
    parts.push_back({fmt::format("ppt/slides/slide{}.xml", s), testing::slide_xml(paragraphs, {"rId2"})});
    parts.push_back({fmt::format("ppt/slides/_rels/slide{}.xml.rels", s),
                     testing::relationships_xml({{"rId2", fmt::format("../media/image{}.png", s)}})});
    parts.push_back({fmt::format("ppt/notesSlides/notesSlide{}.xml", s),
                     testing::slide_xml({fmt::format("Say a few words about slide {} and the figures behind it.", s)})});
  }
  return parts;
}

std::vector<testing::ZipPart> letter_parts() {
  std::vector<std::string> runs;
  std::size_t size = 0;
  while (size < kDocumentBytes) {
    runs.push_back(fmt::format("Run {} of a long report, with text &amp; an entity now and then.", runs.size()));
    // Each run counts as its text plus 40 bytes. Run 0 has 63 characters of text and so adds 103.
    // The loop ends with the first run that brings the sum to 20,000,000 or more.
    size += runs.back().size() + 40;
  }
  return {{"word/document.xml", testing::document_xml(runs)}};
}

void BM_OfficeReadUnits(benchmark::State& state) {
  testing::TestCore t;
  create_dirs(t.data_dir / "documents");
  const fs::path deck = t.data_dir / "documents" / "deck.pptx";
  const fs::path letter = t.data_dir / "documents" / "report.docx";
  const auto deck_entries = deck_parts();
  const auto letter_entries = letter_parts();
  testing::write_zip(deck, deck_entries);
  testing::write_zip(letter, letter_entries);

  // Starting at the largest double lets the first measurement replace it, and std::min then keeps
  // the fastest of the runs.
  double pptx = std::numeric_limits<double>::max(), pptx_inflate = pptx, docx = pptx, docx_inflate = pptx;
  for (auto _ : state) {
    // Each read is followed at once by the inflation of the same archive, so both sides of a ratio
    // are measured under similar conditions.
    pptx = std::min(pptx, seconds_of_run(state, [&] { return read_units(t, deck); }));
    pptx_inflate = std::min(pptx_inflate, seconds_of_run(state, [&] { return inflate_all(deck, deck_entries); }));
    docx = std::min(docx, seconds_of_run(state, [&] { return read_units(t, letter); }));
    docx_inflate = std::min(docx_inflate, seconds_of_run(state, [&] { return inflate_all(letter, letter_entries); }));
  }
  const double deck_mb = static_cast<double>(total_bytes(deck_entries)) / 1e6;
  const double letter_mb = static_cast<double>(total_bytes(letter_entries)) / 1e6;
  state.counters["pptx_300_slides_mb_per_s"] = deck_mb / pptx;
  state.counters["pptx_inflate_only_mb_per_s"] = deck_mb / pptx_inflate;
  // Inflation time over reading time, so higher is better: 0.5 means that reading into units takes
  // twice as long as inflating alone.
  state.counters["pptx_vs_inflate_only"] = pptx_inflate / pptx;
  state.counters["docx_20mb_mb_per_s"] = letter_mb / docx;
  state.counters["docx_inflate_only_mb_per_s"] = letter_mb / docx_inflate;
  state.counters["docx_vs_inflate_only"] = docx_inflate / docx;
}
// The fixed count keeps the library from calling the function again with growing counts, which
// would rebuild both archives each time.
BENCHMARK(BM_OfficeReadUnits)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
