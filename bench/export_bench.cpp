// Export of a space to a folder, as the git sync exports into its repository
// (its marks beside it): a first run into an empty folder, and a second run
// over an unchanged space, which must write no file at all, set beside the
// first in the same run.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "bench_records.h"
#include "bench_timing.h"
#include "core/db/connection.h"
#include "core/files.h"
#include "support/test_core.h"
#include "sync/space/database_runner.h"
#include "sync/tree/folder_target.h"
#include "sync/export/space_export.h"
#include "sync/tree/tree_readers.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// A personal space holding `records` knowledge nodes, and an export context
// for it with the clock standing still (so an unchanged export is unchanged
// down to the manifest).
struct ExportedSpace {
  explicit ExportedSpace(int records) : records(records) {
    t.setup();
    bench::insert_knowledge_nodes(t, records);
    context.space_id = "org-1";
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.machine = {"m-1", "Bench", "2026-01-01T00:00:00.000Z"};
    context.track_removals = true;
    context.clock = t.clock.get();
  }

  sync::ExportReport export_into(const fs::path& repo) {
    create_dirs(repo);
    context.repository_folder = repo;
    context.marks_file = repo.string() + ".marks";
    sync::FolderTarget target(repo);
    sync::DatabaseRunner runner(t->database());
    return sync::export_space(runner, target, context);
  }

  int records;
  testing::TestCore t;
  testing::TempDir dir;
  sync::ExportContext context;
};

ExportedSpace& exported_space(int records) {
  static std::map<int, std::unique_ptr<ExportedSpace>> spaces;
  auto& space = spaces[records];
  if (!space) space = std::make_unique<ExportedSpace>(records);
  return *space;
}

// Each file's modification time and inode: a file written again shows.
std::map<std::string, std::pair<std::int64_t, ino_t>> snapshot(const fs::path& repo) {
  std::map<std::string, std::pair<std::int64_t, ino_t>> out;
  for (const auto& rel : sync::list_files_recursive(repo)) {
    struct stat st {};
    ::lstat((repo / rel).c_str(), &st);
    out[rel] = {static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, st.st_ino};
  }
  return out;
}

void BM_ExportFolder(benchmark::State& state) {
  auto& space = exported_space(static_cast<int>(state.range(0)));
  const fs::path first = space.dir / "first";
  const fs::path repo = space.dir / "unchanged";
  space.export_into(repo);
  const auto before = snapshot(repo);
  bench::Best first_run, unchanged_run;
  for (auto _ : state) {
    fs::remove_all(first);
    fs::remove(first.string() + ".marks");
    first_run.take(bench::millis_of([&] { benchmark::DoNotOptimize(space.export_into(first)); }));
    unchanged_run.take(bench::millis_of([&] { benchmark::DoNotOptimize(space.export_into(repo)); }));
    state.SetIterationTime((first_run.ms + unchanged_run.ms) / 1000.0);
  }
  const auto after = snapshot(repo);
  std::size_t written = after.size() == before.size() ? 0 : after.size();
  for (const auto& [rel, stamp] : after) {
    auto it = before.find(rel);
    if (it == before.end() || it->second != stamp) ++written;
  }
  state.counters["first_ms"] = first_run.ms;
  state.counters["unchanged_ms"] = unchanged_run.ms;
  state.counters["files_written"] = static_cast<double>(written);
  // Goal: at most 0.2.
  state.counters["unchanged/first"] = unchanged_run.ms / first_run.ms;
}
BENCHMARK(BM_ExportFolder)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
