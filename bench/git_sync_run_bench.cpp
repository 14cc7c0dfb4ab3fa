// The git sync run of a space of 1,000 and 10,000 records against a bare
// repository on this computer, every step in one run so that each can be set beside its
// baseline: the first run (export, commit, push), an unchanged second run that
// commits nothing, and the pull of those records into a second computer.
// Baselines from the same run: the plain export of the space into a folder and
// a plain libgit2 commit of that folder (index add-all, tree, commit); the
// plain import of the first computer's working tree, and a plain libgit2
// checkout of its commit into an empty folder.
// The pull runs twice: from the bare repository's path, where libgit2 builds
// the pack itself (delta search and compression included), and over HTTPS
// from git's own backend on 127.0.0.1, as a host serves it, where this
// computer only receives and indexes the pack ("pull_https").
//
// Each step runs once per iteration; the counters are the fastest run of each
// step in milliseconds, and the ratios the goals are stated in. At
// 1,000 records the pull's time beyond its baselines is mostly the run's fixed
// cost, which "pull-(import+checkout)_ms" shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "bench_records.h"
#include "bench_timing.h"
#include "core/files.h"
#include "git_sync/git_library.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "sync/export/space_export.h"
#include "sync/import/file_import.h"
#include "sync/import/import_apply.h"
#include "sync/import/import_checks.h"
#include "sync/tree/folder_target.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

sync::MachineIdentity bench_machine(const std::string& id) { return {id, "Bench " + id, "2026-01-01T00:00:00.000Z"}; }

// One computer whose sync folder's remote is a bare repository's path.
AppConfig bench_app_config() {
  AppConfig config;
  config.hosts.ca_file = testing::test_certificates().ca_file;
  return config;
}

// One computer whose sync folder's remote is a bare repository's path or an https address.
struct BenchComputer {
  BenchComputer(const std::string& machine_id, const std::string& remote, int records)
      : t(bench_app_config()), machine(bench_machine(machine_id)) {
    t.setup();
    if (records > 0) bench::insert_knowledge_nodes(t, records);
    config.remote = remote;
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

  fs::path worktree() const { return git_sync::personal_sync_dir(t.data_dir) / "repo"; }

  testing::TestCore t;
  sync::MachineIdentity machine;
  git_sync::GitConfig config;
};

struct BareOrigin {
  BareOrigin()
      : bare(testing::make_bare_repository(dir.path(), "space.git")),
        server(testing::GitHttpsServer::Options{.root = dir.path()}) {}
  // Files in the tree of the origin's main.
  int files() const {
    std::istringstream listing(testing::run_git(bare, {"ls-tree", "-r", "--name-only", "main"}));
    int n = 0;
    for (std::string line; std::getline(listing, line);) ++n;
    return n;
  }
  testing::TempDir dir;
  fs::path bare;
  testing::GitHttpsServer server;
};

// Baseline: the export alone of a computer's records into an empty folder, as the run exports.
void plain_export(testing::TestCore& t, const fs::path& out) {
  sync::ExportContext context;
  context.repository_folder = out;
  context.space_id = "org-1";
  context.data_dir = t.data_dir;
  context.app_version = "0.3.4";
  context.machine = bench_machine("m-1");
  context.track_removals = true;
  context.clock = t.clock.get();
  create_dirs(out);
  sync::FolderTarget target(out);
  sync::DatabaseRunner runner(t->database());
  benchmark::DoNotOptimize(sync::export_space(runner, target, context));
}

// Baseline: a plain libgit2 commit of every file in the folder: a new
// repository, add-all into its index, the index as a tree, one commit.
void plain_commit(const fs::path& folder) {
  git_repository* raw = nullptr;
  git_sync::check_git(git_repository_init(&raw, folder.c_str(), 0));
  const git_sync::Repository repo(raw);
  git_index* raw_index = nullptr;
  git_sync::check_git(git_repository_index(&raw_index, repo.get()));
  const git_sync::Index index(raw_index);
  char star[] = "*";
  char* patterns[] = {star};
  const git_strarray all{patterns, 1};
  git_sync::check_git(git_index_add_all(index.get(), &all, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr));
  git_sync::check_git(git_index_write(index.get()));
  git_oid tree_id;
  git_sync::check_git(git_index_write_tree(&tree_id, index.get()));
  git_tree* raw_tree = nullptr;
  git_sync::check_git(git_tree_lookup(&raw_tree, repo.get(), &tree_id));
  const git_sync::Tree tree(raw_tree);
  git_signature* raw_signature = nullptr;
  git_sync::check_git(git_signature_now(&raw_signature, "Bench", "bench@sync.zelt.invalid"));
  const git_sync::Signature signature(raw_signature);
  git_oid id;
  git_sync::check_git(git_commit_create(&id, repo.get(), "HEAD", signature.get(), signature.get(), nullptr,
                                        "Bench", tree.get(), 0, nullptr));
}

// Baseline: the import alone of a working tree into a computer without the records.
void plain_import(testing::TestCore& t, const fs::path& tree) {
  sync::ImportContext context;
  context.space_id = "org-1";
  context.machine_id = "m-2";
  context.data_dir = t.data_dir;
  context.app_version = "0.3.4";
  context.repository = true;
  context.clock = t.clock.get();
  auto report = sync::check_import_source(tree, context);
  sync::import_bundle_files(tree, context, report);
  db::with_database(t->database(), [&](db::Connection& conn) {
    sync::import_workspace_files(conn, tree, context, report.bundle.machine_name, report);
    sync::apply_import(conn, tree, context, report.bundle.machine_id, report);
  });
  benchmark::DoNotOptimize(report);
}

// A repository in `folder` that borrows the bare repository's objects.
git_sync::Repository borrowing_repository(const fs::path& folder, const fs::path& bare) {
  git_repository* raw = nullptr;
  git_sync::check_git(git_repository_init(&raw, folder.c_str(), 0));
  git_repository_free(raw);
  std::ofstream(folder / ".git" / "objects" / "info" / "alternates") << (bare / "objects").string() << "\n";
  return git_sync::open_repository(folder);
}

// Baseline: a plain libgit2 checkout (forced) of the origin's main into an
// empty folder, its objects already at hand.
void plain_checkout(git_repository* repo, const git_oid& tip) {
  const auto commit = git_sync::lookup_commit(repo, tip);
  git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
  options.checkout_strategy = GIT_CHECKOUT_FORCE;
  git_sync::check_git(git_checkout_tree(repo, reinterpret_cast<const git_object*>(commit.get()), &options));
}

git_oid origin_main(const fs::path& bare) {
  const auto repo = git_sync::open_repository(bare);
  git_oid id;
  git_sync::check_git(git_reference_name_to_id(&id, repo.get(), "refs/heads/main"));
  return id;
}

void BM_GitSyncRoundTrip(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  git_sync::ensure_git_library();
  bench::Best exported, committed, first_sync, unchanged_sync, imported, checked_out, pulled, pulled_https;
  int files = 0;
  std::uint64_t unchanged_commits = 0;
  for (auto _ : state) {
    testing::TempDir scratch;
    const fs::path plain = scratch / "plain";
    testing::TestCore exporter;
    exporter.setup();
    bench::insert_knowledge_nodes(exporter, records);
    exported.take(bench::millis_of([&] { plain_export(exporter, plain); }));
    committed.take(bench::millis_of([&] { plain_commit(plain); }));

    BareOrigin origin;
    BenchComputer a("m-1", origin.bare.string(), records);
    first_sync.take(bench::millis_of([&] {
      if (!a.run(git_sync::SyncMode::Sync).pushed) state.SkipWithError("the first run did not push");
    }));
    files = origin.files();
    for (int i = 0; i < 2; ++i) {
      unchanged_sync.take(bench::millis_of([&] { unchanged_commits += a.run(git_sync::SyncMode::Sync).committed ? 1 : 0; }));
    }

    testing::TestCore importer;
    importer.setup();
    imported.take(bench::millis_of([&] { plain_import(importer, a.worktree()); }));
    const fs::path checkout = scratch / "checkout";
    const auto tip = origin_main(origin.bare);
    const auto borrowing = borrowing_repository(checkout, origin.bare);
    checked_out.take(bench::millis_of([&] { plain_checkout(borrowing.get(), tip); }));

    auto b = std::make_unique<BenchComputer>("m-2", origin.bare.string(), 0);
    pulled.take(bench::millis_of([&] {
      if (!b->run(git_sync::SyncMode::Pull).import_report) state.SkipWithError("the pull did not import");
    }));
    auto c = std::make_unique<BenchComputer>("m-3", origin.server.url("space.git"), 0);
    pulled_https.take(bench::millis_of([&] {
      if (!c->run(git_sync::SyncMode::Pull).import_report) state.SkipWithError("the pull over https did not import");
    }));
    state.SetIterationTime((first_sync.ms + unchanged_sync.ms + pulled.ms) / 1000.0);
  }
  state.counters["files in the commit"] = files;
  state.counters["unchanged commits"] = static_cast<double>(unchanged_commits);
  state.counters["export_ms"] = exported.ms;
  state.counters["commit_ms"] = committed.ms;
  state.counters["first_sync_ms"] = first_sync.ms;
  state.counters["unchanged_sync_ms"] = unchanged_sync.ms;
  state.counters["import_ms"] = imported.ms;
  state.counters["checkout_ms"] = checked_out.ms;
  state.counters["pull_ms"] = pulled.ms;
  state.counters["pull-(import+checkout)_ms"] = pulled.ms - (imported.ms + checked_out.ms);
  state.counters["pull_https_ms"] = pulled_https.ms;
  state.counters["pull_https/(import+checkout)"] = pulled_https.ms / (imported.ms + checked_out.ms);
  // Goals: at most 2, at most 2, at most 0.1.
  state.counters["first_sync/(export+commit)"] = first_sync.ms / (exported.ms + committed.ms);
  state.counters["pull/(import+checkout)"] = pulled.ms / (imported.ms + checked_out.ms);
  state.counters["unchanged_sync/first_sync"] = unchanged_sync.ms / first_sync.ms;
}
BENCHMARK(BM_GitSyncRoundTrip)->Arg(1'000)->Arg(10'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
