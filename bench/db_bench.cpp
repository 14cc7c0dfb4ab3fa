// The SQL bridge through the whole command path (Core::call_sync) on a real
// database file prepared by the set-up step.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/db/connection.h"
#include "command_table/calls.h"
#include "support/test_core.h"

namespace zelt {
namespace {

struct BenchDatabase {
  BenchDatabase() {
    t.setup();
    db::DatabaseGuard guard(t->database());
    auto& conn = guard.conn();
    conn.exec_batch(
        "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, name TEXT, size REAL, data BLOB);"
        "CREATE TABLE bench_inserts (id INTEGER, name TEXT, size REAL);");
    db::Transaction tx(conn);
    for (int i = 0; i < 1000; ++i)
      conn.run("INSERT INTO bench_rows (id, name, size, data) VALUES (?1, ?2, ?3, x'00ff10')",
               {i, "row " + std::to_string(i), i * 0.5});
    tx.commit();
  }
  testing::TestCore t;
};

BenchDatabase& bench_database() {
  static BenchDatabase db;
  return db;
}

void expect_ok(const Answer& a) {
  if (!a.ok) throw std::runtime_error(dump_compact(a.value));
}

void BM_DbExecuteOneRow(benchmark::State& state) {
  auto& core = *bench_database().t.core;
  const Json payload = {
      {"args", {{"sql", "SELECT id, name, size FROM bench_rows WHERE id = ?"}, {"params", {500}}, {"method", "get"}}}};
  for (auto _ : state) {
    Answer a = call_sync(core, "db_execute", payload);
    benchmark::DoNotOptimize(a);
  }
  expect_ok(call_sync(core, "db_execute", payload));
  state.counters["rows"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DbExecuteOneRow)->UseRealTime();

void BM_DbExecuteThousandRows(benchmark::State& state) {
  auto& core = *bench_database().t.core;
  const Json payload = {
      {"args", {{"sql", "SELECT id, name, size, data FROM bench_rows"}, {"params", Json::array()}, {"method", "all"}}}};
  for (auto _ : state) {
    Answer a = call_sync(core, "db_execute", payload);
    benchmark::DoNotOptimize(a);
  }
  expect_ok(call_sync(core, "db_execute", payload));
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DbExecuteThousandRows)->UseRealTime();

void BM_DbTransactionTenThousandInserts(benchmark::State& state) {
  auto& core = *bench_database().t.core;
  Json statements = Json::array();
  for (int i = 0; i < 10000; ++i)
    statements.push_back({{"sql", "INSERT INTO bench_inserts (id, name, size) VALUES (?, ?, ?)"},
                          {"params", {i, "name " + std::to_string(i), i * 0.25}},
                          {"method", "run"}});
  const Json payload = {{"args", {{"statements", statements}}}};
  const Json clear = {{"args", {{"sql", "DELETE FROM bench_inserts"}, {"params", Json::array()}, {"method", "run"}}}};
  for (auto _ : state) {
    Answer a = call_sync(core, "db_transaction", payload);
    benchmark::DoNotOptimize(a);
    state.PauseTiming();
    expect_ok(a);
    expect_ok(call_sync(core, "db_execute", clear));
    state.ResumeTiming();
  }
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DbTransactionTenThousandInserts)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt

BENCHMARK_MAIN();
