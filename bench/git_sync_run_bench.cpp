// The git sync run of a space of 10,000 records against a bare repository on
// this computer: the first run (export, commit, push), an unchanged second run
// that commits nothing, and the pull of those records into a second computer.
// Baselines from the same run: the plain export of the space into a folder,
// and the plain import of that folder.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "bench_records.h"
#include "core/files.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"
#include "support/git_command.h"
#include "support/test_core.h"
#include "sync/export/space_export.h"
#include "sync/import/file_import.h"
#include "sync/import/import_apply.h"
#include "sync/import/import_checks.h"
#include "sync/tree/folder_target.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 10'000;

sync::MachineIdentity bench_machine(const std::string& id) { return {id, "Bench " + id, "2026-01-01T00:00:00.000Z"}; }

// One computer whose sync folder's remote is a bare repository's path.
struct BenchComputer {
  BenchComputer(const std::string& machine_id, const fs::path& bare, int records)
      : machine(bench_machine(machine_id)) {
    t.setup();
    if (records > 0) bench::insert_knowledge_nodes(t, records);
    config.remote = bare.string();
    config.transport = "https";
    config.branch = "main";
    config.author_name = "Zelt on Bench";
    config.author_email = "bench@sync.zelt.invalid";
    config.connected_at = "2026-03-01T09:00:00.000Z";
    config.host_kind = "other";
  }

  git_sync::SyncRunReport run(git_sync::SyncMode mode) {
    const git_sync::SpaceSyncDir folder{"org-1", git_sync::personal_sync_dir(t.data_dir), false};
    return git_sync::run_git_sync(*t, git_sync::GitSyncRequest{std::nullopt, t.data_dir, "org-1", "0.3.4",
                                                               sync::DatabaseRunner(t->database()), {}, folder,
                                                               config, machine, mode, false});
  }

  testing::TestCore t;
  sync::MachineIdentity machine;
  git_sync::GitConfig config;
};

struct BareOrigin {
  BareOrigin() : bare(testing::make_bare_repository(dir.path(), "space.git")) {}
  // Files in the tree of the origin's main.
  int files() const {
    std::istringstream listing(testing::run_git(bare, {"ls-tree", "-r", "--name-only", "main"}));
    int n = 0;
    for (std::string line; std::getline(listing, line);) ++n;
    return n;
  }
  testing::TempDir dir;
  fs::path bare;
};

void rate(benchmark::State& state) {
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

// Baseline: the export alone into an empty folder.
void BM_ExportIntoFolder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<testing::TestCore>();
    t->setup();
    bench::insert_knowledge_nodes(*t, kRecords);
    testing::TempDir out;
    sync::ExportContext context;
    context.repository_folder = out.path();
    context.space_id = "org-1";
    context.data_dir = t->data_dir;
    context.app_version = "0.3.4";
    context.machine = bench_machine("m-1");
    context.track_removals = true;
    context.clock = t->clock.get();
    sync::FolderTarget target(out.path());
    sync::DatabaseRunner runner((*t)->database());
    state.ResumeTiming();
    benchmark::DoNotOptimize(sync::export_space(runner, target, context));
  }
  rate(state);
}
BENCHMARK(BM_ExportIntoFolder)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GitSyncFirstRun(benchmark::State& state) {
  int files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BareOrigin origin;
    BenchComputer a("m-1", origin.bare, kRecords);
    state.ResumeTiming();
    const auto report = a.run(git_sync::SyncMode::Sync);
    state.PauseTiming();
    if (!report.pushed) state.SkipWithError("the first run did not push");
    files = origin.files();
    state.ResumeTiming();
  }
  rate(state);
  state.counters["files in the commit"] = files;
}
BENCHMARK(BM_GitSyncFirstRun)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GitSyncUnchangedRun(benchmark::State& state) {
  BareOrigin origin;
  BenchComputer a("m-1", origin.bare, kRecords);
  a.run(git_sync::SyncMode::Sync);
  std::uint64_t commits = 0;
  for (auto _ : state) {
    const auto report = a.run(git_sync::SyncMode::Sync);
    commits += report.committed ? 1 : 0;
  }
  rate(state);
  state.counters["commits"] = static_cast<double>(commits);
}
BENCHMARK(BM_GitSyncUnchangedRun)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Baseline: the import alone of the first computer's working tree.
void BM_ImportFolder(benchmark::State& state) {
  BareOrigin origin;
  BenchComputer a("m-1", origin.bare, kRecords);
  a.run(git_sync::SyncMode::Sync);
  const fs::path tree = git_sync::personal_sync_dir(a.t.data_dir) / "repo";
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<testing::TestCore>();
    t->setup();
    sync::ImportContext context;
    context.space_id = "org-1";
    context.machine_id = "m-2";
    context.data_dir = t->data_dir;
    context.app_version = "0.3.4";
    context.repository = true;
    context.clock = t->clock.get();
    state.ResumeTiming();
    auto report = sync::check_import_source(tree, context);
    sync::import_bundle_files(tree, context, report);
    db::with_database((*t)->database(), [&](db::Connection& conn) {
      sync::import_workspace_files(conn, tree, context, report.bundle.machine_name, report);
      sync::apply_import(conn, tree, context, report.bundle.machine_id, report);
    });
    benchmark::DoNotOptimize(report);
  }
  rate(state);
}
BENCHMARK(BM_ImportFolder)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GitSyncPullIntoSecondComputer(benchmark::State& state) {
  BareOrigin origin;
  BenchComputer a("m-1", origin.bare, kRecords);
  a.run(git_sync::SyncMode::Sync);
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<BenchComputer>("m-2", origin.bare, 0);
    state.ResumeTiming();
    const auto report = b->run(git_sync::SyncMode::Pull);
    if (!report.import_report) state.SkipWithError("the pull did not import");
  }
  rate(state);
}
BENCHMARK(BM_GitSyncPullIntoSecondComputer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
