// The SQL bridge through the whole command path (Core::call_sync) on a real
// database file prepared by the set-up step; one row's call is set beside raw
// SQLite in the same run, and beside the same call run on the pool's thread
// itself, which leaves the change of thread as the difference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "command_table/calls.h"
#include "command_table/dispatcher.h"
#include "core/brief_spin.h"
#include "guard_probe.h"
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

constexpr const char* kOneRowSql = "SELECT id, name, size FROM bench_rows WHERE id = ?";

// Baseline: what the call asks of SQLite, straight: the statement prepared,
// bound, stepped, its three columns read, finalized.
void raw_one_row(sqlite3* db, std::int64_t id) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, kOneRowSql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error("prepare");
  sqlite3_bind_int64(stmt, 1, id);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
    benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
    benchmark::DoNotOptimize(sqlite3_column_double(stmt, 2));
  }
  sqlite3_finalize(stmt);
}

// The calls of one way, each timed alone: the median is the call itself, the
// mean adds the times the threads waited for a processor on a shared machine.
struct CallTimes {
  std::vector<double> medians, means;
  template <class F>
  void take(int calls, F&& one) {
    std::vector<double> each(static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i) {
      const auto start = std::chrono::steady_clock::now();
      one(i);
      each[static_cast<std::size_t>(i)] =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    double sum = 0;
    for (double us : each) sum += us;
    means.push_back(sum / calls);
    medians.push_back(bench::percentile(std::move(each), 0.5));
  }
  double median() const { return bench::percentile(medians, 0.5); }
  double mean() const { return bench::percentile(means, 0.5); }
};

// One row's db_execute against raw SQLite, in rounds that take turns so that
// the machine's load falls on every way alike:
// - raw: the statement straight through SQLite on the bench's thread;
// - in_place: the command started on the blocking pool's own thread, where it
//   runs and answers: no change of thread;
// - call: the whole call from this thread, as a caller makes it: the call goes
//   to the blocking pool and its answer comes back, one change each way;
// - via_task_pool: the route other commands take, started on the task pool
//   with the body handing its work to the blocking pool: two changes each way;
// - empty_round_trip: an empty job there and back, the change of thread alone.
// Counters: per way the median call (over the rounds' medians) and the mean,
// and the fraction of raw's speed the call reaches (goal: at least 1/3).
void BM_DbExecuteOneRowAgainstRaw(benchmark::State& state) {
  auto& core = *bench_database().t.core;
  constexpr int kCalls = 2000;
  const Json payload = {{"args", {{"sql", kOneRowSql}, {"params", {500}}, {"method", "get"}}}};
  const auto node = json::from_json(payload);
  const auto call = [&](std::function<void(Answer)> respond) {
    return Call{"db_execute", Payload::from_node(node), std::move(respond)};
  };
  CallTimes raw, in_place, called, via_task_pool, empty;
  for (auto _ : state) {
    {
      db::DatabaseGuard guard(core.database());
      sqlite3* db = guard.conn().raw();
      raw.take(kCalls, [&](int) { raw_one_row(db, 500); });
    }
    core.run_blocking([&] {
      in_place.take(kCalls, [&](int) {
        Answer answer;
        dispatch_command(core, call([&](Answer a) { answer = std::move(a); }), true);
        benchmark::DoNotOptimize(answer);
      });
    });
    called.take(kCalls, [&](int) { benchmark::DoNotOptimize(call_sync(core, "db_execute", Payload::from_node(node))); });
    via_task_pool.take(kCalls, [&](int) {
      std::promise<Answer> answered;
      auto answer = answered.get_future();
      core.tasks().spawn(
          [&] { dispatch_command(core, call([&](Answer a) { answered.set_value(std::move(a)); }), true); });
      benchmark::DoNotOptimize(get_soon(answer));
    });
    empty.take(kCalls, [&](int i) { benchmark::DoNotOptimize(core.run_blocking([i] { return i; })); });
    state.SetIterationTime((raw.means.back() + in_place.means.back() + called.means.back() +
                            via_task_pool.means.back() + empty.means.back()) *
                           kCalls / 1e6);
  }
  expect_ok(call_sync(core, "db_execute", payload));
  const std::pair<const char*, const CallTimes*> ways[] = {{"raw", &raw},
                                                           {"in_place", &in_place},
                                                           {"call", &called},
                                                           {"via_task_pool", &via_task_pool},
                                                           {"empty_round_trip", &empty}};
  for (const auto& [name, times] : ways) {
    state.counters[std::string(name) + "_us"] = times->median();
    state.counters[std::string(name) + "_mean_us"] = times->mean();
  }
  state.counters["raw/call"] = raw.median() / called.median();
  state.counters["raw/call_mean"] = raw.mean() / called.mean();
  state.counters["raw/via_task_pool"] = raw.median() / via_task_pool.median();
  state.counters["raw/in_place"] = raw.median() / in_place.median();
}
BENCHMARK(BM_DbExecuteOneRowAgainstRaw)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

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
