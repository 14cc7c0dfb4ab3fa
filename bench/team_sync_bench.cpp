// A team's sync over HTTPS, against git's own backend on this computer (the
// git test server), as the product talks to its hosts.
//
// BM_TeamSyncAtOnce: twelve computers of one space, each adding 50 records
// and editing two shared ones per round, all running their sync at the same
// moment on threads. It prints how many rounds at once it takes until every
// computer holds every record, how many runs gave up pushing, and the wall
// time of a round against the run of one computer alone with the same work.
//
// BM_SyncCostWithHistory: one computer's run after one incoming commit, on a
// remote whose history holds 1,000 or 10,000 commits of twelve computers'
// files (records edited, machine files rewritten, the tree's size the same),
// against the same run on a fresh remote of twelve commits: the whole run and
// its fetch and merge, import and export, and push, each as a ratio.
#include <benchmark/benchmark.h>

#include <barrier>
#include <chrono>
#include <limits>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench_records.h"
#include "bench_timing.h"
#include "core/db/slot.h"
#include "core/files.h"
#include "core/time.h"
#include "git_sync/git_library.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_jitter.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "bench-team-token";
constexpr int kTeamSize = 12;
constexpr int kRecordsPerRound = 50;
constexpr int kEditRounds = 3;
constexpr int kMostQuietRounds = 6;

double millis_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

AppConfig https_config() {
  AppConfig config;
  config.hosts.ca_file = testing::test_certificates().ca_file;
  return config;
}

struct Origin {
  Origin()
      : bare(testing::make_bare_repository(dir.path() / "served", "space.git")),
        server(testing::GitHttpsServer::Options{.root = dir.path() / "served", .token = kToken}) {}
  std::string url() const { return server.url("space.git"); }
  testing::TempDir dir;
  fs::path bare;
  testing::GitHttpsServer server;
};

// One computer syncing the personal space org-1 with the origin, its pauses
// real and drawn at random as in the product.
struct Laptop {
  Laptop(int number, const std::string& remote)
      : t(https_config()),
        machine{fmt::format("m-{:02}", number), fmt::format("Laptop {}", number), "2026-01-01T00:00:00.000Z"} {
    t.setup();
    t.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    t.clock->real_time_waits(true);
    git_sync::sync_jitter(*t) = git_sync::SyncJitter{};
    config.remote = remote;
    config.transport = "https";
    config.branch = "main";
    config.author_name = machine.name;
    config.author_email = "bench@sync.zelt.invalid";
    config.connected_at = "2026-03-01T09:00:00.000Z";
    config.host_kind = "other";
  }

  git_sync::SyncRunReport run(sync::ProgressSink progress = {}) {
    const git_sync::SpaceSyncDir folder{"org-1", git_sync::personal_sync_dir(t.data_dir), false};
    return git_sync::run_git_sync(
        *t, git_sync::GitSyncRequest{std::string(kToken), t.data_dir, "org-1", "0.3.4",
                                     sync::DatabaseRunner(t->database()), std::move(progress), folder, config, machine,
                                     git_sync::SyncMode::Sync, false});
  }
  fs::path worktree() const { return git_sync::personal_sync_dir(t.data_dir) / "repo"; }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::int64_t count(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(query).value_or(-1); });
  }
  // 50 new records of this computer and its edit of the two shared ones.
  void work(int round) {
    std::string text = "BEGIN;";
    for (int k = 0; k < kRecordsPerRound; ++k)
      text += fmt::format(
          "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES "
          "('r{0}-{1}-{2}', 'org-1', 'fact', 'Round {0} note {2}', 'Written on {1} in round {0}', "
          "'2026-02-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z');",
          round, machine.id, k);
    const std::string at = fmt::format("2026-03-{:02}T10:{:02}:00.000Z", round + 2, std::stoi(machine.id.substr(2)));
    for (const char* shared : {"shared-1", "shared-2"})
      text += fmt::format(
          "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES "
          "('{0}', 'org-1', 'fact', '{0}', '{0} edited on {1}', '{2}', '{2}') ON CONFLICT(id) DO UPDATE SET "
          "content = excluded.content, updated_at = excluded.updated_at;",
          shared, machine.id, at);
    sql(text + "COMMIT;");
    t.clock->advance(std::chrono::minutes(10));
  }

  testing::TestCore t;
  sync::MachineIdentity machine;
  git_sync::GitConfig config;
};

struct RoundOutcome {
  double wall_ms = 0;
  int gave_up = 0;  // runs that failed, or kept a commit they could not push
};

RoundOutcome sync_all_at_once(std::vector<std::unique_ptr<Laptop>>& team) {
  RoundOutcome outcome;
  std::vector<char> gave_up(team.size(), 0);
  std::barrier start(static_cast<std::ptrdiff_t>(team.size() + 1));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < team.size(); ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      try {
        gave_up[i] = team[i]->run().pushed ? 0 : 1;
      } catch (const std::exception&) {
        gave_up[i] = 1;
      }
    });
  start.arrive_and_wait();
  const auto began = Clock::now();
  for (auto& thread : threads) thread.join();
  outcome.wall_ms = millis_since(began);
  for (char g : gave_up) outcome.gave_up += g;
  return outcome;
}

void BM_TeamSyncAtOnce(benchmark::State& state) {
  git_sync::ensure_git_library();
  double alone_ms = 0, round_ms = 0;
  int quiet_rounds = 0, gave_up = 0;
  bool converged = false;
  for (auto _ : state) {
    Origin origin;
    std::vector<std::unique_ptr<Laptop>> team;
    for (int n = 1; n <= kTeamSize; ++n) team.push_back(std::make_unique<Laptop>(n, origin.url()));
    for (auto& laptop : team)
      if (!laptop->run().pushed) state.SkipWithError("a computer could not join");

    // One computer alone, with a round's work.
    bench::Best alone;
    for (int i = 0; i < 3; ++i) {
      team[0]->work(100 + i);
      alone.take(bench::millis_of([&] { team[0]->run(); }));
    }
    for (auto& laptop : team) laptop->run();  // everyone has it before the rounds start

    round_ms = 0;
    gave_up = 0;
    for (int round = 0; round < kEditRounds; ++round) {
      for (auto& laptop : team) laptop->work(round);
      const auto outcome = sync_all_at_once(team);
      round_ms += outcome.wall_ms / kEditRounds;
      gave_up += outcome.gave_up;
    }
    const std::int64_t every_record = (kEditRounds * kTeamSize + 3) * kRecordsPerRound;
    const auto all_hold_every_record = [&] {
      for (auto& laptop : team)
        if (laptop->count("SELECT count(*) FROM kb_nodes WHERE id LIKE 'r%'") != every_record) return false;
      return true;
    };
    quiet_rounds = 0;
    converged = all_hold_every_record();
    while (!converged && quiet_rounds < kMostQuietRounds) {
      gave_up += sync_all_at_once(team).gave_up;
      ++quiet_rounds;
      converged = all_hold_every_record();
    }
    alone_ms = alone.ms;
    state.SetIterationTime(round_ms / 1000.0);
  }
  if (!converged) state.SkipWithError("the team did not converge");
  state.counters["computers"] = kTeamSize;
  state.counters["alone_run_ms"] = alone_ms;
  state.counters["round_at_once_ms"] = round_ms;
  // Goals: every record everywhere by the quiet round after the last edits
  // (2 rounds at once in all), no run giving up.
  state.counters["rounds_until_every_record"] = 1 + quiet_rounds;
  state.counters["runs_that_gave_up"] = gave_up;
  state.counters["round/alone_run"] = round_ms / alone_ms;
}
BENCHMARK(BM_TeamSyncAtOnce)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A record file of the tree and its parsed content, to be edited by the
// history's commits.
struct RecordFile {
  std::string path;
  Json content;
};

std::vector<RecordFile> read_record_files(const fs::path& worktree) {
  std::vector<RecordFile> files;
  for (const auto& entry : fs::directory_iterator(worktree / "records" / "kb_nodes")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({"records/kb_nodes/" + entry.path().filename().string(), Json::parse(text.str())});
  }
  return files;
}

// Commits on the bare origin's main, as twelve computers would have made
// them: each edits one record (in turn) and rewrites its computer's machine
// file. The tree keeps its size; only the history grows.
class HistoryWriter {
 public:
  HistoryWriter(const fs::path& bare, std::vector<RecordFile> records)
      : repo_(git_sync::open_repository(bare)), records_(std::move(records)) {}

  void add_commits(int count) {
    git_oid head;
    git_sync::check_git(git_reference_name_to_id(&head, repo_.get(), "refs/heads/main"));
    for (int i = 0; i < count; ++i, ++serial_) head = add_commit(head);
    git_reference* ref = nullptr;
    git_sync::check_git(git_reference_create(&ref, repo_.get(), "refs/heads/main", &head, 1, "bench history"));
    git_reference_free(ref);
  }

 private:
  git_oid blob_of(const std::string& bytes) {
    git_oid id;
    git_sync::check_git(git_blob_create_from_buffer(&id, repo_.get(), bytes.data(), bytes.size()));
    return id;
  }

  git_oid add_commit(const git_oid& parent_id) {
    const int computer = serial_ % kTeamSize + 1;
    const std::string machine_id = fmt::format("m-{:02}", computer);
    const std::string name = fmt::format("Laptop {}", computer);
    const SystemTime at = std::chrono::sys_days{std::chrono::year{2026} / 4 / 1} + std::chrono::seconds(serial_);
    const std::string stamp = format_iso_millis(at);

    RecordFile& record = records_[static_cast<std::size_t>(serial_) % records_.size()];
    record.content["ts"] = stamp;
    record.content["machine"] = machine_id;
    record.content["row"]["updated_at"] = stamp;
    record.content["row"]["content"] = fmt::format("Edited on {} as edit {}", name, serial_);
    const Json machine_file = {{"app_version", "0.3.4"}, {"id", machine_id}, {"last_export", stamp}, {"name", name}};

    const git_oid record_blob = blob_of(record.content.dump(2) + "\n");
    const git_oid machine_blob = blob_of(machine_file.dump(2) + "\n");
    const std::string machine_path = "machines/" + machine_id + ".json";
    git_tree_update updates[2] = {
        {GIT_TREE_UPDATE_UPSERT, record_blob, GIT_FILEMODE_BLOB, record.path.c_str()},
        {GIT_TREE_UPDATE_UPSERT, machine_blob, GIT_FILEMODE_BLOB, machine_path.c_str()},
    };
    const auto parent = git_sync::lookup_commit(repo_.get(), parent_id);
    git_tree* raw_base = nullptr;
    git_sync::check_git(git_commit_tree(&raw_base, parent.get()));
    const git_sync::Tree base(raw_base);
    git_oid tree_id;
    git_sync::check_git(git_tree_create_updated(&tree_id, repo_.get(), base.get(), 2, updates));
    git_tree* raw_tree = nullptr;
    git_sync::check_git(git_tree_lookup(&raw_tree, repo_.get(), &tree_id));
    const git_sync::Tree tree(raw_tree);
    git_signature* raw_signature = nullptr;
    git_sync::check_git(git_signature_new(&raw_signature, name.c_str(), "bench@sync.zelt.invalid",
                                          1'775'000'000 + serial_, 0));
    const git_sync::Signature signature(raw_signature);
    const git_commit* parents[] = {parent.get()};
    git_oid id;
    const std::string message = fmt::format("Zelt sync from {}: 1 records, 0 documents, 0 workspace files", name);
    git_sync::check_git(git_commit_create(&id, repo_.get(), nullptr, signature.get(), signature.get(), nullptr,
                                          message.c_str(), tree.get(), 1, parents));
    return id;
  }

  git_sync::Repository repo_;
  std::vector<RecordFile> records_;
  int serial_ = 0;
};

// What one run took, by its steps as its progress tells them.
struct RunCost {
  double total_ms = 0, fetch_merge_ms = 0, import_export_ms = 0, push_ms = 0;
};

RunCost timed_run(Laptop& laptop) {
  std::vector<std::pair<std::string, Clock::time_point>> events;
  const auto began = Clock::now();
  laptop.run([&](std::string_view phase, std::uint64_t, std::uint64_t) {
    events.emplace_back(std::string(phase), Clock::now());
  });
  const auto ended = Clock::now();
  const auto first = [&](std::string_view phase) {
    for (const auto& [name, when] : events)
      if (name == phase) return when;
    return ended;
  };
  // The fetch and the merge end with the next event after them (the import's
  // first, or the commit's).
  Clock::time_point merged = ended;
  for (std::size_t i = 0; i + 1 < events.size(); ++i)
    if (events[i].first == "git:fetch" || events[i].first == "git:merge") merged = events[i + 1].second;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  RunCost cost;
  cost.total_ms = ms(began, ended);
  cost.fetch_merge_ms = ms(first("git:fetch"), merged);
  cost.import_export_ms = ms(merged, first("git:commit"));
  cost.push_ms = ms(first("git:push"), ended);
  return cost;
}

// The best of three runs of a computer that is up to date, each after one
// commit of another computer.
RunCost run_after_one_commit(int history) {
  Origin origin;
  Laptop writer(1, origin.url());
  bench::insert_knowledge_nodes(writer.t, 600);
  writer.run();
  HistoryWriter commits(origin.bare, read_record_files(writer.worktree()));
  // The twelve computers' machine files, then the history.
  commits.add_commits(kTeamSize + history);

  Laptop reader(7, origin.url());
  reader.run();
  reader.run();
  RunCost best;
  best.total_ms = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    commits.add_commits(1);
    reader.t.clock->advance(std::chrono::minutes(10));
    const RunCost cost = timed_run(reader);
    if (cost.total_ms < best.total_ms) best = cost;
  }
  return best;
}

void BM_SyncCostWithHistory(benchmark::State& state) {
  git_sync::ensure_git_library();
  RunCost fresh, thousand, ten_thousand;
  for (auto _ : state) {
    fresh = run_after_one_commit(0);
    thousand = run_after_one_commit(1'000);
    ten_thousand = run_after_one_commit(10'000);
    state.SetIterationTime((fresh.total_ms + thousand.total_ms + ten_thousand.total_ms) / 1000.0);
  }
  state.counters["fresh_run_ms"] = fresh.total_ms;
  state.counters["run_ms@1k"] = thousand.total_ms;
  state.counters["run_ms@10k"] = ten_thousand.total_ms;
  // Goals: each at most 1.5.
  state.counters["run@1k/fresh"] = thousand.total_ms / fresh.total_ms;
  state.counters["run@10k/fresh"] = ten_thousand.total_ms / fresh.total_ms;
  state.counters["fetch+merge@10k/fresh"] = ten_thousand.fetch_merge_ms / fresh.fetch_merge_ms;
  state.counters["import+export@10k/fresh"] = ten_thousand.import_export_ms / fresh.import_export_ms;
  state.counters["push@10k/fresh"] = ten_thousand.push_ms / fresh.push_ms;
}
BENCHMARK(BM_SyncCostWithHistory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
