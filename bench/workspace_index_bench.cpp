// The workspace index at the sizes users reach: the fused search over 100,000
// embedded chunks of one space (the whole command, and its meaning list and
// word search apart; the meaning list from the copy kept in memory against
// the scan that copies every BLOB out under the guard first, each with its
// p50, p95 and the longest wait another command had for the guard, and the
// copy's heap against the vectors' raw size), the HTML conversion of a 2 MiB file of unclosed tags against
// plain HTML of the same size (linear time shows as equal rates), and the
// update of 1,000 notes with a scripted embedder against reading the same files.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/embedding_vector.h"
#include "core/files.h"
#include "command_table/calls.h"
#include "guard_probe.h"
#include "support/scripted_embedder.h"
#include "support/test_core.h"
#include "workspace/index/chunk_vector_search.h"
#include "workspace/index/chunk_word_search.h"
#include "workspace/index/html_text.h"

namespace zelt {
namespace {

// Ten chunks share one path, so this makes 10,000 notes. The memory ratio divides by the same
// number, so it must stay the number of rows the corpus inserts.
constexpr int kChunks = 100'000;
constexpr const char* kSpace = "org-1";
constexpr const char* kQuery = "pump seal";

// Gives the same unit vector for the same seed on each run: a shift-and-xor generator, started
// from the multiplied seed, supplies the components, which are then scaled to length 1.
EmbeddingVector spread_vector(std::uint32_t seed) {
  EmbeddingVector v{};
  std::uint32_t x = seed * 2654435761u + 1;
  double norm = 0;
  for (auto& value : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The remainder runs from 0 to 1999, so a component lies between -1.0 and 0.999; a remainder
    // of 1500 gives 0.5.
    value = static_cast<float>(static_cast<double>(x % 2000) / 1000.0 - 1.0);
    norm += static_cast<double>(value) * value;
  }
  for (auto& value : v) value = static_cast<float>(value / std::sqrt(norm));
  return v;
}

// One core whose space holds 100,000 embedded chunks, made once.
struct SearchCorpus {
  testing::TestCore t;
  std::shared_ptr<testing::ScriptedEmbedder> embedder;
  // Chunk 7 is built from the same seed, so its vector equals the query's and their cosine is 1 up
  // to rounding.
  EmbeddingVector query = spread_vector(7);

  SearchCorpus() {
    t.setup();
    embedder = testing::install_scripted_embedder(*t.core);
    // Ties the query text to the vector that the meaning list benchmarks pass directly, so the
    // whole command and its parts look for the same thing.
    embedder->set_vector(kQuery, query);
    static const char* kWords[] = {"pump", "seal", "valve", "motor", "bearing", "filter", "hose", "gasket"};
    db::with_database(t->database(), [&](db::Connection& c) {
      // One transaction around all the inserts; without it each of the 100,000 rows would be a
      // commit of its own.
      db::Transaction tx(c);
      for (int i = 0; i < kChunks; ++i) {
        const std::string path = fmt::format("notes/n{}.md", i / 10);
        // The word pairs repeat every 64 chunks. Both query words occur where i modulo 64 is 1
        // (seal near pump) or 8 (pump near seal), which makes 3,126 of the 100,000 chunks.
        const std::string text =
            fmt::format("The {} near the {} was checked on round {}.", kWords[i % 8], kWords[(i / 8) % 8], i);
        c.run(
            "INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size, "
            "embedding) VALUES (?1, ?2, ?3, ?4, 'Checks', ?5, '1', 1, ?6)",
            {fmt::format("{}|{}|{}", kSpace, path, i % 10), kSpace, path, i % 10, text,
             db::Value(db::Blob{encode_embedding(spread_vector(static_cast<std::uint32_t>(i)))})});
      }
      tx.commit();
    });
    // Taken before any search runs, as the level of waiting that the probe sees on an idle guard;
    // the other waits are to be read against it.
    idle_wait_max_ms = bench::idle_guard_wait_max_ms(t->database(), 2.0);
    // The heap is read before the first vector search of this core, because that search makes the
    // copy in memory. A search placed earlier would leave the growth and the first reading time
    // below without the copy's cost.
    const std::size_t before = bench::heap_in_use();
    bench::GuardProbe probe(t->database());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(workspace::vector_search_chunks(*t.core, kSpace, query, 50));
    first_reading_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The percentile at 1.0 is the longest wait the probe met.
    first_reading_wait_max_ms = bench::percentile(probe.stop(), 1.0);
    kept_bytes = static_cast<double>(bench::heap_in_use() - before);
  }
  // These initialisers run before the constructor's body, so the values measured there stand.
  double first_reading_ms = 0;
  double first_reading_wait_max_ms = 0;  // the longest guard wait while the copy was first read
  double idle_wait_max_ms = 0;           // the longest with nobody else holding the guard
  double kept_bytes = 0;
};

// Carries the p95 of the copying baseline to the benchmark registered after it. It stays 0 when a
// filter leaves the baseline out.
double& plain_meaning_p95() {
  static double p95 = 0;
  return p95;
}

// Built at the first call, inside the first benchmark that needs it and before its timed loop; a
// run filtered to the HTML or note benchmarks does not pay for it.
SearchCorpus& corpus() {
  static SearchCorpus c;
  return c;
}

void BM_WorkspaceSearch(benchmark::State& state) {
  auto& c = corpus();
  const Json payload = {{"args", {{"org_id", kSpace}, {"query", kQuery}}}};
  bench::time_with_guard_probe(state, c.t->database(), [&] {
    Answer a = call_sync(*c.t.core, "workspace_search", payload);
    // An error answer ends the run as failed, so quick failures do not pass for fast searches.
    if (!a.ok) state.SkipWithError(dump_compact(a.value).c_str());
    benchmark::DoNotOptimize(a);
  });
}
// The count is fixed at 60, as for the two meaning list benchmarks, so their percentiles rest on
// equally many samples. Real time also counts waiting and work on other threads.
BENCHMARK(BM_WorkspaceSearch)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: every (id, BLOB) copied out under the guard first, then scored.
void BM_MeaningListCopyingFirst(benchmark::State& state) {
  auto& c = corpus();
  plain_meaning_p95() = bench::time_with_guard_probe(state, c.t->database(), [&] {
    std::vector<std::pair<std::string, std::string>> rows;
    db::with_database(c.t->database(), [&](db::Connection& conn) {
      conn.for_each(
          "SELECT id, embedding FROM workspace_chunks WHERE org_id = ?1 AND embedding IS NOT NULL", {db::Value(kSpace)},
          [&](db::Statement& s) { rows.emplace_back(s.text(0), std::get<db::Blob>(s.value(1).storage()).bytes); });
    });
    // The guard is free again from here on: scoring and sorting count towards the time of the
    // search but not towards the wait of other commands.
    std::vector<workspace::MeaningHit> kept;
    for (const auto& [id, blob] : rows) {
      // A blob that yields no cosine is passed over, as is one below the threshold.
      const auto cosine = workspace::blob_cosine(c.query, blob);
      if (cosine && *cosine >= workspace::kMinChunkCosine) kept.push_back({id, *cosine});
    }
    // Equal cosines keep the order in which the rows were read.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.cosine > b.cosine; });
    // The same limit of 50 that the search from the copy is given, so both produce lists of
    // comparable length.
    if (kept.size() > 50) kept.resize(50);
    benchmark::DoNotOptimize(kept);
  });
}
BENCHMARK(BM_MeaningListCopyingFirst)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeaningListFromTheCopy(benchmark::State& state) {
  auto& c = corpus();
  const double p95 = bench::time_with_guard_probe(state, c.t->database(), [&] {
    benchmark::DoNotOptimize(workspace::vector_search_chunks(*c.t.core, kSpace, c.query, 50));
  });
  // Below 1 the copy is faster than the baseline. The counter is left out when the baseline did
  // not run, which also avoids dividing by zero.
  if (plain_meaning_p95() > 0) state.counters["p95_vs_plain"] = p95 / plain_meaning_p95();
  // A ratio of 1 means the copy takes just the bytes of the vectors; what lies above it is
  // overhead.
  state.counters["memory_ratio"] = c.kept_bytes / (static_cast<double>(kChunks) * kEmbeddingBlobBytes);
  state.counters["first_reading_ms"] = c.first_reading_ms;
  state.counters["first_reading_wait_max_ms"] = c.first_reading_wait_max_ms;
  state.counters["idle_wait_max_ms"] = c.idle_wait_max_ms;
}
BENCHMARK(BM_MeaningListFromTheCopy)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WordSearch(benchmark::State& state) {
  auto& c = corpus();
  for (auto _ : state) {
    auto hits = db::with_database(c.t->database(), [&](db::Connection& conn) {
      // Both terms are prefixes, so "pump" also finds "pumps". The function is called directly,
      // without the embedding or fusion of the whole command.
      return workspace::search_workspace_fts(conn, "\"pump\"* \"seal\"*", kSpace, 50);
    });
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_WordSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Appends whole pieces until the size is reached and cuts the excess, so the last piece may be
// partial. The piece must not be empty, or the loop would not end.
std::string repeated_to(const std::string& piece, std::size_t size) {
  std::string out;
  while (out.size() < size) out += piece;
  out.resize(size);
  return out;
}

// The caller has built the text before the loop starts, so only the conversion is timed.
void html_rate(benchmark::State& state, const std::string& html) {
  for (auto _ : state) benchmark::DoNotOptimize(workspace::html_to_text(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

// No tag here ever meets its closing bracket. A converter that searched to the end of the text
// from each of them would need quadratic time.
void BM_HtmlToTextUnclosedTags(benchmark::State& state) {
  html_rate(state, repeated_to("<script x <h1 y ", static_cast<std::size_t>(state.range(0))));
}
// Going from 1 MiB to 2 MiB would halve the rate if the cost were quadratic.
BENCHMARK(BM_HtmlToTextUnclosedTags)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: ordinary HTML of the same size.
void BM_HtmlToTextPlain(benchmark::State& state) {
  html_rate(state, repeated_to("<h2>Pumps</h2><p>The pump seal <b>leaks</b> &amp; drips.</p>\n",
                               static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HtmlToTextPlain)->Arg(2 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A data directory of its own for each benchmark run: 1,000 notes of four parts each, 50 to a
// folder, with the scripted embedder in place before any update.
struct NoteSpace {
  testing::TestCore t;
  std::vector<std::filesystem::path> files;
  NoteSpace() {
    t.setup();
    testing::install_scripted_embedder(*t.core);
    const auto space = t.data_dir / "workspace" / kSpace;
    for (int i = 0; i < 1000; ++i) {
      std::string text = fmt::format("# Note {}\n", i);
      for (int s = 0; s < 4; ++s) text += fmt::format("## Part {}\nThe pump seal of unit {} was checked.\n\n", s, i);
      files.push_back(space / fmt::format("folder{}/note{}.md", i % 20, i));
      create_dirs(files.back().parent_path());
      write_file_atomic(files.back(), text);
    }
  }
  Answer update() { return call_sync(*t.core, "workspace_index_update", Json{{"args", {{"org_id", kSpace}}}}); }
};

void BM_IndexUpdate1000Notes(benchmark::State& state) {
  NoteSpace s;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied outside the timed part, so that each iteration has to index all the notes again;
    // otherwise the second one would find them unchanged.
    db::with_database(s.t->database(), [](db::Connection& c) { c.run("DELETE FROM workspace_chunks"); });
    state.ResumeTiming();
    Answer a = s.update();
    if (!a.ok) state.SkipWithError(dump_compact(a.value).c_str());
  }
  // The rate divides the notes handled in all iterations by the measured time.
  state.counters["files_per_s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexUpdate1000Notes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every note unchanged: one comparison each.
void BM_IndexUpdate1000Unchanged(benchmark::State& state) {
  NoteSpace s;
  // Fills the index before the loop, so that the timed updates find nothing new.
  s.update();
  for (auto _ : state) benchmark::DoNotOptimize(s.update());
  state.counters["files_per_s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexUpdate1000Unchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: reading the same 1,000 files.
void BM_Read1000NotesBaseline(benchmark::State& state) {
  NoteSpace s;
  for (auto _ : state)
    for (const auto& file : s.files) benchmark::DoNotOptimize(read_file(file));
  state.counters["files_per_s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Read1000NotesBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zelt
