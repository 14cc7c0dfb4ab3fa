#pragma once
// What the benchmarks share: timing one run or one step, calling a command by name
// the way the page does, and reading a document into units with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>

#include "core/json.h"
#include "command_table/calls.h"
#include "support/test_core.h"

namespace zelt::bench {

// The seconds one run took; a run that answers false marks the benchmark failed.
template <class F>
double seconds_of_run(benchmark::State& state, F&& run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) state.SkipWithError("a call failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The milliseconds one run of a step took.
inline double millis_of(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The fastest run of one step, for benchmarks that run several steps per
// iteration and set each beside its baseline.
struct Best {
  double ms = std::numeric_limits<double>::infinity();
  void take(double run) { ms = std::min(ms, run); }
};

// The command called with {"args": args}; true when it answered without an error.
inline bool call_ok(testing::TestCore& t, const char* command, const Json& args) {
  return call_text(*t.core, command, dump_compact(Json{{"args", args}})).ok;
}

// The file read into units, as the page asks for them; true when it answered without an error.
inline bool read_units(testing::TestCore& t, const std::filesystem::path& file) {
  return call_ok(t, "doc_read_units", {{"path", file.string()}});
}

}  // namespace zelt::bench
