// Ranking 100,000 embedded knowledge nodes with 1.5 KB contents by meaning:
// vector_search and similar_nodes as built (each vector scored in place while
// the scan steps, only the answered rows read) against the plain way (every
// candidate row copied out under the guard, then scored). `guard_ms` is how
// long each call holds the database guard.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <random>
#include <string>

#include "ai/knowledge/copy_everything_reference.h"
#include "ai/knowledge/similar_nodes.h"
#include "ai/knowledge/vector_search.h"
#include "core/db/slot.h"
#include "core/embedding_vector.h"
#include "support/test_core.h"

namespace zelt {
namespace {

constexpr int kNodes = 100000;

struct BenchNodes {
  BenchNodes() {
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
      for (int i = 0; i < kNodes; ++i) {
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
  }
  testing::TestCore t;
  std::vector<float> query;
};

BenchNodes& bench_nodes() {
  static BenchNodes nodes;
  return nodes;
}

using Clock = std::chrono::steady_clock;

void report_guard(benchmark::State& state, Clock::duration held) {
  state.counters["guard_ms"] =
      benchmark::Counter(std::chrono::duration<double, std::milli>(held).count(), benchmark::Counter::kAvgIterations);
}

void BM_VectorSearchScoredInPlace(benchmark::State& state) {
  auto& nodes = bench_nodes();
  Clock::duration held{};
  for (auto _ : state) {
    const auto start = Clock::now();
    db::DatabaseGuard guard(nodes.t->database());
    auto hits = ai::search_nodes_by_vector(guard.conn(), nodes.query, "org-1", 20);
    held += Clock::now() - start;
    benchmark::DoNotOptimize(hits);
  }
  report_guard(state, held);
}
BENCHMARK(BM_VectorSearchScoredInPlace)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_VectorSearchCopyEverything(benchmark::State& state) {
  auto& nodes = bench_nodes();
  Clock::duration held{};
  for (auto _ : state) {
    const auto start = Clock::now();
    auto rows = db::with_database(nodes.t->database(),
                                  [&](db::Connection& conn) { return testing::copy_search_rows(conn, "org-1"); });
    held += Clock::now() - start;
    auto hits = testing::rank_search_rows(rows, nodes.query, 20);
    benchmark::DoNotOptimize(hits);
  }
  report_guard(state, held);
}
BENCHMARK(BM_VectorSearchCopyEverything)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SimilarNodesScoredInPlace(benchmark::State& state) {
  auto& nodes = bench_nodes();
  Clock::duration held{};
  for (auto _ : state) {
    auto start = Clock::now();
    std::optional<std::string> own;
    {
      db::DatabaseGuard guard(nodes.t->database());
      own = ai::read_node_embedding(guard.conn(), "node-000000");
    }
    held += Clock::now() - start;
    const auto query = decode_embedding(*own);
    start = Clock::now();
    db::DatabaseGuard guard(nodes.t->database());
    auto similar = ai::rank_similar_nodes(guard.conn(), "node-000000", query, 0.0, 8);
    held += Clock::now() - start;
    benchmark::DoNotOptimize(similar);
  }
  report_guard(state, held);
}
BENCHMARK(BM_SimilarNodesScoredInPlace)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SimilarNodesCopyEverything(benchmark::State& state) {
  auto& nodes = bench_nodes();
  Clock::duration held{};
  for (auto _ : state) {
    auto start = Clock::now();
    auto query = db::with_database(nodes.t->database(),
                                   [&](db::Connection& conn) { return testing::copy_own_vector(conn, "node-000000"); });
    held += Clock::now() - start;
    start = Clock::now();
    auto rows = db::with_database(nodes.t->database(),
                                  [&](db::Connection& conn) { return testing::copy_similar_rows(conn, "node-000000"); });
    held += Clock::now() - start;
    auto similar = testing::rank_similar_rows(rows, *query, 0.0, 8);
    benchmark::DoNotOptimize(similar);
  }
  report_guard(state, held);
}
BENCHMARK(BM_SimilarNodesCopyEverything)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
