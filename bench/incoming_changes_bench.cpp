// The listing of what a working tree would bring in, against a database that
// already holds its records, next to the import of the same tree (the
// baseline): the listing runs the import's plans without writing, so it should
// cost no more than the import itself.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench_records.h"
#include "core/db/connection.h"
#include "core/files.h"
#include "support/test_core.h"
#include "sync/export/space_export.h"
#include "sync/import/import_apply.h"
#include "sync/import/incoming_changes.h"
#include "sync/space/database_runner.h"
#include "sync/tree/folder_target.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// A personal space of `records` knowledge nodes, exported once into a working tree.
struct BenchTree {
  explicit BenchTree(int records) : records(records) {
    t.setup();
    bench::insert_knowledge_nodes(t, records);
    sync::ExportContext exporting;
    exporting.space_id = "org-1";
    exporting.data_dir = t.data_dir;
    exporting.app_version = "0.3.4";
    exporting.machine = {"m-1", "Bench", "2026-01-01T00:00:00.000Z"};
    exporting.track_removals = true;
    exporting.clock = t.clock.get();
    tree = dir / "repo";
    create_dirs(tree);
    exporting.repository_folder = tree;
    sync::FolderTarget target(tree);
    sync::DatabaseRunner runner(t->database());
    sync::export_space(runner, target, exporting);

    context.space_id = "org-1";
    context.machine_id = "m-2";
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.repository = true;
    context.clock = t.clock.get();
  }

  int records;
  testing::TestCore t;
  testing::TempDir dir;
  fs::path tree;
  sync::ImportContext context;
};

BenchTree& bench_tree(int records) {
  static std::map<int, std::unique_ptr<BenchTree>> trees;
  auto& tree = trees[records];
  if (!tree) tree = std::make_unique<BenchTree>(records);
  return *tree;
}

void rate(benchmark::State& state, const BenchTree& tree) {
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * tree.records,
                                                   benchmark::Counter::kIsRate);
}

void BM_ImportSameTree(benchmark::State& state) {
  auto& tree = bench_tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sync::ImportReport report;
    db::with_database(tree.t->database(), [&](db::Connection& conn) {
      sync::apply_import(conn, tree.tree, tree.context, "m-1", report);
    });
    benchmark::DoNotOptimize(report);
  }
  rate(state, tree);
}
BENCHMARK(BM_ImportSameTree)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ListIncomingChanges(benchmark::State& state) {
  auto& tree = bench_tree(static_cast<int>(state.range(0)));
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = db::with_database(tree.t->database(), [&](db::Connection& conn) {
      return sync::list_pending_repository_changes(conn, tree.tree, tree.context);
    });
    rows = list.rows.size();
    benchmark::DoNotOptimize(list);
  }
  rate(state, tree);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListIncomingChanges)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
