#pragma once
// What the command benchmarks share: timing one run, and calling a command by
// name the way the page does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/json.h"
#include "dispatch/calls.h"
#include "support/test_core.h"

namespace zelt::bench {

// The seconds one run took; a run that answers false marks the benchmark failed.
template <class F>
double seconds_of_run(benchmark::State& state, F&& run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) state.SkipWithError("a call failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The command called with {"args": args}; true when it answered without an error.
inline bool call_ok(testing::TestCore& t, const char* command, const Json& args) {
  return call_text(*t.core, command, dump_compact(Json{{"args", args}})).ok;
}

}  // namespace zelt::bench
