// Ranking 100,000 embedded knowledge nodes with 1.5 KB contents by meaning:
// vector_search and similar_nodes as built (the vectors scored from the copy
// kept in memory, with the guard held only to catch the copy up and to read
// the answered rows) against the plain way (every candidate row copied out
// under the guard, then scored). Each prints its p50 and p95, the longest any
// other command waited for the guard meanwhile (guard_wait_max_ms, from a
// probe thread), and the ratios to the plain way; the copy also prints the
// heap it keeps against the vectors' raw size and how long its first reading took.
// At 20,000 nodes, vector_search also runs while another program commits to
// the database without pause, against the same search with nobody committing.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "ai/knowledge/copy_everything_reference.h"
#include "ai/knowledge/similar_nodes.h"
#include "ai/knowledge/vector_search.h"
#include "core/db/slot.h"
#include "core/embedding_vector.h"
#include "guard_probe.h"
#include "support/committing_program.h"
#include "support/test_core.h"

namespace zelt {
namespace {

constexpr int kNodes = 100000;
constexpr int kRuns = 60;

struct BenchNodes {
  explicit BenchNodes(int count) {
    t.setup();
    std::mt19937 random(7);
    std::normal_distribution<float> value;
    const std::string content(1500, 'p');
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      auto node = conn.prepare(
          "INSERT INTO kb_nodes (id, org_id, node_type, title, content, status) VALUES (?1, 'org-1', 'fact', ?1, ?2, "
          "'approved')");
      auto embedding =
          conn.prepare("INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES (?1, ?1, ?2, '')");
      for (int i = 0; i < count; ++i) {
        const std::string id = fmt::format("node-{:06}", i);
        node.reset();
        node.bind_all({db::Value(id), db::Value(content)});
        node.step();
        EmbeddingVector v;
        for (float& x : v) x = value(random);
        embedding.reset();
        embedding.bind_all({db::Value(id), db::Value(db::Blob{encode_embedding(v)})});
        embedding.step();
        if (i == 0) query.assign(v.begin(), v.end());
      }
      tx.commit();
    });
    // The first ranking reads the copy in; what it keeps is what the heap grew by.
    idle_wait_max_ms = bench::idle_guard_wait_max_ms(t->database(), 2.0);
    const std::size_t before = bench::heap_in_use();
    bench::GuardProbe probe(t->database());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ai::search_nodes_by_vector(*t.core, query, "org-1", 20));
    first_reading_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    first_reading_wait_max_ms = bench::percentile(probe.stop(), 1.0);
    kept_bytes = static_cast<double>(bench::heap_in_use() - before);
  }
  testing::TestCore t;
  std::vector<float> query;
  double first_reading_ms = 0;
  double first_reading_wait_max_ms = 0;  // the longest guard wait while the copy was first read
  double idle_wait_max_ms = 0;           // the longest with nobody else holding the guard
  double kept_bytes = 0;
};

BenchNodes& bench_nodes() {
  static BenchNodes nodes(kNodes);
  return nodes;
}

std::map<std::string, double>& plain_p95() {
  static std::map<std::string, double> figures;
  return figures;
}

// Runs `search` kRuns times with the probe on and reports the figures.
void measure(benchmark::State& state, const std::string& what, bool plain, const std::function<void()>& search) {
  auto& nodes = bench_nodes();
  const double p95 = bench::time_with_guard_probe(state, nodes.t->database(), search);
  if (plain) {
    plain_p95()[what] = p95;
  } else {
    if (plain_p95().count(what)) state.counters["p95_vs_plain"] = p95 / plain_p95()[what];
    state.counters["memory_ratio"] = nodes.kept_bytes / (static_cast<double>(kNodes) * kEmbeddingBlobBytes);
    state.counters["first_reading_ms"] = nodes.first_reading_ms;
    state.counters["first_reading_wait_max_ms"] = nodes.first_reading_wait_max_ms;
  }
  state.counters["idle_wait_max_ms"] = nodes.idle_wait_max_ms;
}

void BM_VectorSearchCopyingEveryRow(benchmark::State& state) {
  auto& nodes = bench_nodes();
  measure(state, "vector_search", true, [&] {
    auto rows = db::with_database(nodes.t->database(),
                                  [&](db::Connection& conn) { return testing::copy_search_rows(conn, "org-1"); });
    benchmark::DoNotOptimize(testing::rank_search_rows(rows, nodes.query, 20));
  });
}
BENCHMARK(BM_VectorSearchCopyingEveryRow)->Iterations(kRuns)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_VectorSearchFromTheCopy(benchmark::State& state) {
  auto& nodes = bench_nodes();
  measure(state, "vector_search", false,
          [&] { benchmark::DoNotOptimize(ai::search_nodes_by_vector(*nodes.t.core, nodes.query, "org-1", 20)); });
}
BENCHMARK(BM_VectorSearchFromTheCopy)->Iterations(kRuns)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SimilarNodesCopyingEveryRow(benchmark::State& state) {
  auto& nodes = bench_nodes();
  measure(state, "similar_nodes", true, [&] {
    auto query = db::with_database(nodes.t->database(),
                                   [&](db::Connection& conn) { return testing::copy_own_vector(conn, "node-000000"); });
    auto rows = db::with_database(nodes.t->database(),
                                  [&](db::Connection& conn) { return testing::copy_similar_rows(conn, "node-000000"); });
    benchmark::DoNotOptimize(testing::rank_similar_rows(rows, *query, 0.0, 8));
  });
}
BENCHMARK(BM_SimilarNodesCopyingEveryRow)->Iterations(kRuns)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SimilarNodesFromTheCopy(benchmark::State& state) {
  auto& nodes = bench_nodes();
  measure(state, "similar_nodes", false,
          [&] { benchmark::DoNotOptimize(ai::rank_similar_nodes(*nodes.t.core, "node-000000", 0.0, 8)); });
}
BENCHMARK(BM_SimilarNodesFromTheCopy)->Iterations(kRuns)->UseRealTime()->Unit(benchmark::kMillisecond);

// After 1,000 stored vectors are written anew (the writes themselves not
// probed), the next vector_search reads them again before it ranks: how long
// that catching up holds the guard, and what the search then takes.
void BM_VectorSearchAfter1000Writes(benchmark::State& state) {
  auto& nodes = bench_nodes();
  std::mt19937 random(11);
  std::normal_distribution<float> value;
  std::vector<double> runs, waits;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db::with_database(nodes.t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      auto update = conn.prepare("UPDATE kb_embeddings SET embedding = ?2 WHERE id = ?1");
      for (int i = 0; i < 1000; ++i) {
        EmbeddingVector v;
        for (float& x : v) x = value(random);
        update.reset();
        update.bind_all({db::Value(fmt::format("node-{:06}", 1 + (round * 1000 + i) % (kNodes - 1))),
                         db::Value(db::Blob{encode_embedding(v)})});
        update.step();
      }
      tx.commit();
    });
    ++round;
    state.ResumeTiming();
    bench::GuardProbe probe(nodes.t->database());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ai::search_nodes_by_vector(*nodes.t.core, nodes.query, "org-1", 20));
    runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    for (double w : probe.stop()) waits.push_back(w);
  }
  state.counters["p50_ms"] = bench::percentile(runs, 0.5);
  state.counters["p95_ms"] = bench::percentile(runs, 0.95);
  state.counters["guard_wait_max_ms"] = bench::percentile(waits, 1.0);
  state.counters["idle_wait_max_ms"] = nodes.idle_wait_max_ms;
}
BENCHMARK(BM_VectorSearchAfter1000Writes)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// vector_search at 20,000 nodes while another program (zeltctl, with its own
// connection) commits to the database without pause: its commits leave no
// recorded change here, so each search reads the copy's rows again, once,
// before it ranks. Prints p50 and p95 against the same search with nobody
// committing, in the same run, and the other program's commits per second.
void BM_VectorSearchBesideAWriter(benchmark::State& state) {
  static BenchNodes nodes(20000);
  auto search = [&] {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ai::search_nodes_by_vector(*nodes.t.core, nodes.query, "org-1", 20));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(search());
  db::with_database(nodes.t->database(), [](db::Connection& conn) {
    conn.exec_batch("CREATE TABLE IF NOT EXISTS bench_writes (n INTEGER); INSERT INTO bench_writes VALUES (0)");
  });
  std::vector<double> beside;
  {
    testing::CommittingProgram other(nodes.t.data_dir, {"UPDATE bench_writes SET n = n + 1"});
    other.wait_for_commits();
    const std::uint64_t first = other.commits();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) beside.push_back(search());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["commits_per_s"] = static_cast<double>(other.commits() - first) / seconds;
  }
  state.counters["p50_ms"] = bench::percentile(beside, 0.5);
  state.counters["p95_ms"] = bench::percentile(beside, 0.95);
  state.counters["idle_p50_ms"] = bench::percentile(idle, 0.5);
  state.counters["idle_p95_ms"] = bench::percentile(idle, 0.95);
  state.counters["p95_vs_idle"] = bench::percentile(beside, 0.95) / bench::percentile(idle, 0.95);
}
BENCHMARK(BM_VectorSearchBesideAWriter)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
