// A space of many records through the bundle commands: written into a zip
// bundle, and merged from one into another computer that has none of them yet
// (and into one that has them all already).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "core/db/connection.h"
#include "dispatch/calls.h"
#include "core/files.h"
#include "support/test_core.h"
#include "sync/tree/bundle_unpack.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

std::string args_of(const Json& args) { return dump_compact(Json{{"args", args}}); }

// A computer whose personal space org-1 is signed in.
std::unique_ptr<testing::TestCore> signed_in_computer(const std::string& name) {
  auto t = std::make_unique<testing::TestCore>();
  t->computer_name->pretty = name;
  t->setup();
  call_text(**t, "git_sync_set_context", args_of({{"org_id", "org-1"}}));
  return t;
}

void check(const Answer& answer, benchmark::State& state) {
  if (!answer.ok) state.SkipWithError(answer.value.dump().c_str());
}

// A signed-in computer holding `records` knowledge nodes, and its bundle.
struct BenchSpace {
  explicit BenchSpace(int records) : records(records), t(signed_in_computer("Bench source")) {
    db::with_database((*t)->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      auto insert = conn.prepare(
          "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) "
          "VALUES (?1, 'org-1', 'fact', ?2, ?3, '2026-02-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z')");
      for (int i = 0; i < records; ++i) {
        insert.reset();
        insert.bind_all({db::Value("node-" + std::to_string(i)), db::Value("Node " + std::to_string(i)),
                         db::Value("Knowledge about part " + std::to_string(i) + " of the pump.")});
        insert.step();
      }
      tx.commit();
    });
  }

  Answer export_to(const fs::path& dest) {
    return t->call("sync_export_bundle", args_of({{"org_id", "org-1"}, {"dest_path", dest.string()}}));
  }

  int records;
  std::unique_ptr<testing::TestCore> t;
  testing::TempDir dir;
  fs::path bundle = dir / "space.zip";
};

BenchSpace& bench_space(int records) {
  static std::map<int, std::unique_ptr<BenchSpace>> spaces;
  auto& space = spaces[records];
  if (!space) {
    space = std::make_unique<BenchSpace>(records);
    space->export_to(space->bundle);
  }
  return *space;
}

Answer import_into(testing::TestCore& t, const fs::path& bundle) {
  return t.call("sync_import_bundle", args_of({{"org_id", "org-1"}, {"src_path", bundle.string()}}));
}

void records_rate(benchmark::State& state, int records) {
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * records, benchmark::Counter::kIsRate);
}

void BM_BundleExport(benchmark::State& state) {
  auto& space = bench_space(static_cast<int>(state.range(0)));
  const auto dest = space.dir / "export.zip";
  for (auto _ : state) check(space.export_to(dest), state);
  state.counters["bundle_bytes"] = static_cast<double>(fs::file_size(dest));
  records_rate(state, space.records);
}
BENCHMARK(BM_BundleExport)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BundleImportIntoAnEmptySpace(benchmark::State& state) {
  auto& space = bench_space(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto receiver = signed_in_computer("Bench receiver");
    state.ResumeTiming();
    check(import_into(*receiver, space.bundle), state);
    state.PauseTiming();
    receiver.reset();
    state.ResumeTiming();
  }
  records_rate(state, space.records);
}
BENCHMARK(BM_BundleImportIntoAnEmptySpace)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BundleImportUnchanged(benchmark::State& state) {
  auto& space = bench_space(static_cast<int>(state.range(0)));
  auto receiver = signed_in_computer("Bench receiver");
  import_into(*receiver, space.bundle);
  for (auto _ : state) check(import_into(*receiver, space.bundle), state);
  records_rate(state, space.records);
}
BENCHMARK(BM_BundleImportUnchanged)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The unpacking alone, the part of an import that reads the zip.
void BM_BundleUnpack(benchmark::State& state) {
  auto& space = bench_space(static_cast<int>(state.range(0)));
  const auto into = space.dir / "unpacked";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(into);
    create_dirs(into);
    state.ResumeTiming();
    sync::BundleReader reader(space.bundle);
    reader.extract_all(into);
  }
  records_rate(state, space.records);
}
BENCHMARK(BM_BundleUnpack)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
