// The download of one runtime file as the install does it: a 20 MB file from a
// loopback server streamed into its partial file, hashed, flushed to disk and
// renamed. Baseline in the same run: the same exchange collected in memory
// with nothing else done, so the ratio is what hashing and writing cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "commands/python/fetch_runtime_file.h"
#include "core/files.h"
#include "platform/curl_http_client.h"
#include "support/python_runtime_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 20 * 1000 * 1000;

struct Published {
  testing::TestHttpServer server;
  std::string bytes;
  std::string sha256;
  Published() : bytes(kFileBytes, '\0') {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    sha256 = testing::sha256_hex(bytes);
    server.serve(std::string(testing::kRuntimePath) + "big.whl", bytes, 200, "application/octet-stream");
  }
};

Published& published() {
  static Published p;
  return p;
}

void report_rate(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileBytes));
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(kFileBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FetchRuntimeFile(benchmark::State& state) {
  Published& p = published();
  AppConfig config;
  config.python.download_base = p.server.url(testing::kRuntimePath);
  testing::TestCore t(config);
  const fs::path dir = t.data_dir / "pyodide" / "314.0.7";
  create_dirs(dir);
  auto ctx = python::install_fetch_context(*t);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir / "big.whl");  // else the next fetch keeps it
    state.ResumeTiming();
    python::fetch_runtime_file("big.whl", p.sha256, ctx);
  }
  report_rate(state);
}

void BM_PlainDownloadBaseline(benchmark::State& state) {
  Published& p = published();
  platform::CurlHttpClient http;
  platform::HttpRequest request;
  request.url = p.server.url(std::string(testing::kRuntimePath) + "big.whl");
  for (auto _ : state) benchmark::DoNotOptimize(http.send(request).body.size());
  report_rate(state);
}

BENCHMARK(BM_PlainDownloadBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FetchRuntimeFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace zelt
