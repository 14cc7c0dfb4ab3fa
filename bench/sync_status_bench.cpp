// The status of a team space as the automatic pass computes it for every space:
// pending changes over 10,000 nodes (half of them synced) and 500 workspace
// files, open conflicts and duplicate documents.
#include <benchmark/benchmark.h>

#include <string>

#include "core/db/connection.h"
#include "core/files.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_status.h"
#include "support/test_core.h"
#include "sync/space/pending_changes.h"
#include "sync/space/sync_states.h"

namespace zelt {
namespace {

// Times three reads of one seeded team space: counting the pending changes, computing the whole
// status and listing the changes. The space is a static object, so whichever benchmark runs first
// seeds it before its timed loop, and the others use the same rows and files. The count and the
// list get a connection, the data folder and the same default SyncInclude, which keeps their times
// comparable; the status gets only the core and the space's id.
constexpr const char* kSyncedTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

struct StatusSpace {
  StatusSpace() {
    t.setup();
    {
      // The inner block ends the guard's life before the files are written and before
      // set_context_org receives the core.
      db::DatabaseGuard guard(t->database());
      auto& conn = guard.conn();
      db::Transaction tx(conn);
      conn.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'T', 't', 'team')",
               {std::string(kSyncedTeam)});
      for (int i = 0; i < 10000; ++i) {
        const std::string id = "n" + std::to_string(i);
        conn.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES (?1, ?2, 'fact', "
                 "?1, 'text', '2026-03-01T10:00:00.000Z')",
                 {id, std::string(kSyncedTeam)});
        // Even numbers get a mark whose time equals the node's updated_at: n0 and n2 have one, n1
        // has none, 5,000 marks in all.
        if (i % 2 == 0)
          conn.run("INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES ('kb_nodes', ?1, "
                   "'2026-03-01T10:00:00.000Z', ?2)",
                   {id, std::string(kSyncedTeam)});
      }
      tx.commit();
    }
    for (int i = 0; i < 500; ++i) {
      // The last digit picks the folder: file437.md goes to folder7, and each of the ten folders
      // ends up with 50 files.
      auto dir = t.data_dir / "workspace" / kSyncedTeam / ("folder" + std::to_string(i % 10));
      create_dirs(dir);
      write_file_atomic(dir / ("file" + std::to_string(i) + ".md"), "content");
    }
    git_sync::GitConfig config;
    config.remote = "https://github.com/me/notes.git";
    git_sync::save_git_config(t.data_dir / "sync/spaces" / kSyncedTeam, config);
    // The context is org-1 and not the team being measured, so the benchmarks name kSyncedTeam in
    // each call.
    sync::set_context_org(*t, "org-1");
  }
  testing::TestCore t;
};

StatusSpace& status_space() {
  static StatusSpace space;
  return space;
}

void BM_CountPendingChanges(benchmark::State& state) {
  auto& space = status_space();
  for (auto _ : state) {
    auto count = db::with_database(space.t->database(), [&](db::Connection& c) {
      return sync::count_pending_changes(c, kSyncedTeam, space.t.data_dir, sync::SyncInclude{});
    });
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_CountPendingChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeSyncStatus(benchmark::State& state) {
  auto& space = status_space();
  for (auto _ : state) {
    auto status = git_sync::compute_sync_status(*space.t, kSyncedTeam);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_ComputeSyncStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListPendingChanges(benchmark::State& state) {
  auto& space = status_space();
  for (auto _ : state) {
    auto list = db::with_database(space.t->database(), [&](db::Connection& c) {
      return sync::list_pending_changes(c, kSyncedTeam, space.t.data_dir, sync::SyncInclude{}, std::nullopt);
    });
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListPendingChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zelt
