// File contents through the dispatcher as the page sends and receives them:
// file_save of a byte array and file_read answered as one, at 1 MB and 10 MB,
// with the heap they need at their peak. Baselines in the same run: the plain
// file write and read of the same bytes, and the general JSON path (a tree node
// per element on the way in, a JSON value per byte on the way out).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/files.h"
#include "core/json_node.h"
#include "command_table/calls.h"
#include "support/test_core.h"

// The counting operator new below hands out malloc's blocks and its delete
// frees them; GCC, seeing free() inlined where delete stands, warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Heap in use by operator new, and the highest it reached since the last reset.
std::atomic<long long> g_heap{0};
std::atomic<long long> g_peak{0};

void note_allocated(void* p) {
  if (!p) return;
  const long long now = g_heap.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                        static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  note_allocated(p);
  return p;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept {
  if (!p) return;
  g_heap.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Runs `f` once and gives the heap it held at its peak beyond what was in use before.
template <class F>
double peak_heap_mb(F&& f) {
  const long long before = g_heap.load();
  g_peak.store(before);
  f();
  return static_cast<double>(g_peak.load() - before) / (1024.0 * 1024.0);
}

std::string file_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

// {"args":{"filename":…,"data":[…]}} as the page writes it, or with a blank
// after each comma (which the reader takes the general way).
std::string save_payload(const std::string& bytes, bool blanks) {
  std::string out = R"({"args":{"filename":"bench.bin","data":[)";
  out.reserve(bytes.size() * 5 + 64);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += blanks ? ", " : ",";
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  out += "]}}";
  return out;
}

struct Bench {
  explicit Bench(std::size_t size) : bytes(file_bytes(size)) {
    create_dirs(t.data_dir / "documents");
    write_file_atomic(t.data_dir / "documents/read.bin", bytes);
  }
  std::string bytes;
  testing::TestCore t;
};

void report(benchmark::State& state, double peak, std::size_t size) {
  state.counters["peak_heap_MB"] = peak;
  state.counters["peak_per_file_byte"] = peak * 1024 * 1024 / static_cast<double>(size);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_FileSave(benchmark::State& state, bool blanks) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bench b(size);
  const std::string payload = save_payload(b.bytes, blanks);
  double peak = 0;
  for (auto _ : state) {
    peak = std::max(peak, peak_heap_mb([&] {
      Answer a = b.t.call("file_save", payload);
      if (!a.ok) state.SkipWithError(dump_compact(a.value).c_str());
    }));
  }
  report(state, peak, size);
}
BENCHMARK_CAPTURE(BM_FileSave, as_sent, false)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileSave, general_tree, true)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileSavePlainWrite(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bench b(size);
  double peak = 0;
  for (auto _ : state)
    peak = std::max(peak, peak_heap_mb([&] {
      write_file_truncating(b.t.data_dir / "documents/plain.bin", b.bytes, FinalLink::Refuse);
    }));
  report(state, peak, size);
}
BENCHMARK(BM_FileSavePlainWrite)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The answer's text as the window's bridge makes it, included.
void BM_FileRead(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bench b(size);
  const std::string payload = dump_compact(Json{{"args", {{"path", (b.t.data_dir / "documents/read.bin").string()}}}});
  double peak = 0;
  std::size_t text_size = 0;
  for (auto _ : state) {
    peak = std::max(peak, peak_heap_mb([&] {
      Answer a = b.t.call("file_read", payload);
      if (!a.ok) state.SkipWithError(dump_compact(a.value).c_str());
      text_size = dump_compact(a.value).size();
    }));
  }
  report(state, peak, size);
  state.counters["answer_MB"] = static_cast<double>(text_size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FileRead)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file read and its answer made as a JSON value per byte, then written.
void BM_FileReadJsonPerByte(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bench b(size);
  double peak = 0;
  for (auto _ : state) {
    peak = std::max(peak, peak_heap_mb([&] {
      const std::string bytes = read_file_or_throw(b.t.data_dir / "documents/read.bin");
      Json data = Json::array();
      for (unsigned char c : bytes) data.push_back(c);
      Json answer = Json::object();
      answer["data"] = std::move(data);
      answer["size"] = bytes.size();
      benchmark::DoNotOptimize(dump_compact(answer));
    }));
  }
  report(state, peak, size);
}
BENCHMARK(BM_FileReadJsonPerByte)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileReadPlainRead(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bench b(size);
  double peak = 0;
  for (auto _ : state)
    peak = std::max(peak, peak_heap_mb([&] {
      benchmark::DoNotOptimize(read_file_or_throw(b.t.data_dir / "documents/read.bin"));
    }));
  report(state, peak, size);
}
BENCHMARK(BM_FileReadPlainRead)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zelt
