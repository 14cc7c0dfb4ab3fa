#pragma once
// What other commands feel while a benchmark runs: a probe thread that takes
// the database guard over and over (as the page's SQL would) and keeps how
// long each take waited, which is as long as the holder before it held on.
// Also the heap in use, for what a kept copy costs, and percentiles.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "core/db/slot.h"

namespace zelt::bench {

// The value below which `share` (0 to 1) of the samples fall.
inline double percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(at, samples.size() - 1)];
}

class GuardProbe {
 public:
  explicit GuardProbe(db::DatabaseSlot& slot) : slot_(slot), thread_([this] { probe(); }) {}
  ~GuardProbe() { stop(); }

  // Ends the probe; the waits it saw, in milliseconds.
  const std::vector<double>& stop() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
    return waits_;
  }

 private:
  void probe() {
    while (!done_) {
      const auto start = std::chrono::steady_clock::now();
      { db::DatabaseGuard guard(slot_); }
      waits_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  db::DatabaseSlot& slot_;
  std::atomic<bool> done_{false};
  std::vector<double> waits_;
  std::thread thread_;
};

// Runs `run` once per iteration with the probe on; sets the counters p50_ms,
// p95_ms, guard_wait_max_ms and guard_wait_p99_ms, and gives the p95.
template <class Run>
double time_with_guard_probe(benchmark::State& state, db::DatabaseSlot& slot, Run&& run) {
  std::vector<double> runs;
  GuardProbe probe(slot);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const auto& waits = probe.stop();
  const double p95 = percentile(runs, 0.95);
  state.counters["p50_ms"] = percentile(runs, 0.5);
  state.counters["p95_ms"] = p95;
  state.counters["guard_wait_max_ms"] = percentile(waits, 1.0);
  state.counters["guard_wait_p99_ms"] = percentile(waits, 0.99);
  return p95;
}

// Bytes the heap has handed out and not been given back, the blocks it mapped
// on their own (large arrays) included.
inline std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The longest wait of the probe over `seconds` with nothing else taking the
// guard: what the machine's scheduling alone adds to every wait measured.
inline double idle_guard_wait_max_ms(db::DatabaseSlot& slot, double seconds) {
  GuardProbe probe(slot);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return percentile(probe.stop(), 1.0);
}

}  // namespace zelt::bench
