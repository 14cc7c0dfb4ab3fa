// A space of many records through the bundle commands, every step of a round
// trip in one run so that the steps can be compared with each other: the first
// export into a bundle, an export over a folder tree that holds the space
// already (what a git sync without news does), the unpacking of the bundle
// (beside `bsdtar -xf` of the same file), the import's own unpacking (small
// files held in memory, inflated on several cores), an import into a computer that has
// none of the records yet, and an import into one that has them all already.
//
// Each step runs once per iteration; the counters are the fastest run of each
// step in milliseconds, and the ratios the goals are stated in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench_records.h"
#include "bench_timing.h"
#include "core/db/connection.h"
#include "core/files.h"
#include "command_table/calls.h"
#include "support/test_core.h"
#include "sync/export/export_context.h"
#include "sync/export/space_export.h"
#include "sync/space/database_runner.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/tree/folder_target.h"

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

// A signed-in computer holding `records` knowledge nodes.
struct BenchSpace {
  explicit BenchSpace(int records) : records(records), t(signed_in_computer("Bench source")) {
    bench::insert_knowledge_nodes(*t, records);
  }

  Answer export_to(const fs::path& dest) {
    return t->call("sync_export_bundle", args_of({{"org_id", "org-1"}, {"dest_path", dest.string()}}));
  }

  // The space's export into a folder tree, as the git sync writes its
  // repository (its marks beside it); the clock stands still, so a second run
  // finds nothing to write.
  void export_into_folder(const fs::path& repo) {
    sync::ExportContext context;
    context.repository_folder = repo;
    context.space_id = "org-1";
    context.data_dir = t->data_dir;
    context.app_version = "0.3.4";
    context.machine = {"m-1", "Bench", "2026-01-01T00:00:00.000Z"};
    context.track_removals = true;
    context.record_bookkeeping = false;
    context.marks_file = dir / "export-marks";
    context.clock = t->clock.get();
    create_dirs(repo);
    sync::FolderTarget target(repo);
    sync::DatabaseRunner runner((*t)->database());
    auto report = sync::export_space(runner, target, context);
    benchmark::DoNotOptimize(report);
  }

  int records;
  std::unique_ptr<testing::TestCore> t;
  testing::TempDir dir;
};

Answer import_into(testing::TestCore& t, const fs::path& bundle) {
  return t.call("sync_import_bundle", args_of({{"org_id", "org-1"}, {"src_path", bundle.string()}}));
}

void fresh_folder(const fs::path& folder) {
  fs::remove_all(folder);
  create_dirs(folder);
}

void BM_BundleRoundTrip(benchmark::State& state) {
  BenchSpace space(static_cast<int>(state.range(0)));
  const auto bundle = space.dir / "space.zip";
  const auto repo = space.dir / "repo";
  const auto unpacked = space.dir / "unpacked";
  const auto by_bsdtar = space.dir / "bsdtar";
  const auto bsdtar = fmt::format("bsdtar -xf '{}' -C '{}'", bundle.string(), by_bsdtar.string());
  // The export with nothing changed is a folder export, so it is set against
  // the first export into that folder, not against the bundle's.
  const auto held = space.dir / "held";
  bench::Best first_folder_export, first_export, unchanged_export, unpack, tar, held_unpack, first_import,
      unchanged_import;
  first_folder_export.take(bench::millis_of([&] { space.export_into_folder(repo); }));
  for (auto _ : state) {
    first_export.take(bench::millis_of([&] { check(space.export_to(bundle), state); }));
    unchanged_export.take(bench::millis_of([&] { space.export_into_folder(repo); }));

    fresh_folder(unpacked);
    unpack.take(bench::millis_of([&] { sync::BundleReader(bundle).extract_all(unpacked); }));
    fresh_folder(held);
    held_unpack.take(bench::millis_of([&] {
      const auto tree = sync::BundleReader(bundle).unpack(held);
      benchmark::DoNotOptimize(tree.held());
    }));
    fresh_folder(by_bsdtar);
    tar.take(bench::millis_of([&] {
      if (std::system(bsdtar.c_str()) != 0) state.SkipWithError("bsdtar failed (libarchive-tools installed?)");
    }));

    auto receiver = signed_in_computer("Bench receiver");
    first_import.take(bench::millis_of([&] { check(import_into(*receiver, bundle), state); }));
    unchanged_import.take(bench::millis_of([&] { check(import_into(*receiver, bundle), state); }));
    state.SetIterationTime(
        (first_export.ms + unchanged_export.ms + unpack.ms + first_import.ms + unchanged_import.ms) / 1000.0);
  }
  state.counters["bundle_bytes"] = static_cast<double>(fs::file_size(bundle));
  state.counters["export_ms"] = first_export.ms;
  state.counters["unchanged_export_ms"] = unchanged_export.ms;
  state.counters["unpack_ms"] = unpack.ms;
  state.counters["bsdtar_ms"] = tar.ms;
  state.counters["held_unpack_ms"] = held_unpack.ms;
  state.counters["import_ms"] = first_import.ms;
  state.counters["unchanged_import_ms"] = unchanged_import.ms;
  // Goals: at most 1.5, at most 0.2, at most 1, at most 2.
  state.counters["import/export"] = first_import.ms / first_export.ms;
  state.counters["first_folder_export_ms"] = first_folder_export.ms;
  state.counters["unchanged_export/folder_export"] = unchanged_export.ms / first_folder_export.ms;
  state.counters["unchanged_import/unchanged_export"] = unchanged_import.ms / unchanged_export.ms;
  state.counters["unpack/bsdtar"] = unpack.ms / tar.ms;
}
BENCHMARK(BM_BundleRoundTrip)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// At this size one run's steps swing with the file system's writing, so the
// ratios take the fastest of three as at the smaller size.
BENCHMARK(BM_BundleRoundTrip)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
