#pragma once
// Computers that sync the personal space org-1 through one bare origin served
// over HTTPS by git's own backend: each a core with its own data directory,
// keychain and manual clock, running the git sync run as its callers do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/files.h"
#include "git_sync/git_library.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_markers.h"
#include "git_sync/remote/https_fixture.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"

namespace zelt::testing {

// 2026-03-01T09:00:00.000Z
inline std::chrono::system_clock::time_point sync_start_time() {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'355'600'000));
}

inline AppConfig https_sync_config() {
  AppConfig config;
  config.hosts.ca_file = test_certificates().ca_file;
  config.hosts.git_connect_limit = std::chrono::seconds(10);
  // The product's own idle limit: on a busy machine the server may pack a large
  // commit for a while before its first byte. No test here stalls a server.
  config.hosts.git_idle_limit = std::chrono::seconds(120);
  return config;
}

// The bare origin and its HTTPS server, asking for kGitToken.
struct SyncOrigin {
  SyncOrigin()
      : bare(make_bare_repository(tmp / "served", "space.git")),
        server(GitHttpsServer::Options{.root = tmp / "served", .token = kGitToken}) {}
  std::string url() const { return server.url("space.git"); }
  // The subject of the origin's last commit on main.
  std::string last_subject() const {
    auto subject = run_git(bare, {"log", "-1", "--format=%s", "main"});
    while (!subject.empty() && subject.back() == '\n') subject.pop_back();
    return subject;
  }
  int commits() const { return std::stoi(run_git(bare, {"rev-list", "--count", "main"})); }
  // How many fetches (upload-pack requests) the server has answered.
  int fetches() const {
    int n = 0;
    for (const auto& r : server.requests())
      if (r.path.find("git-upload-pack") != std::string::npos) ++n;
    return n;
  }

  TempDir tmp;
  std::filesystem::path bare;
  GitHttpsServer server;
};

struct SyncComputer {
  SyncComputer(const std::string& name, const std::string& machine_id, std::string remote)
      : t(https_sync_config()), machine{machine_id, name, "2026-01-01T00:00:00.000Z"},
        config(test_git_config(std::move(remote))) {
    t.computer_name->pretty = name;
    t.setup();
    t.clock->set(sync_start_time());
  }

  git_sync::SpaceSyncDir folder() const {
    return git_sync::SpaceSyncDir{"org-1", git_sync::personal_sync_dir(t.data_dir), false};
  }
  std::filesystem::path sync_dir() const { return folder().dir; }
  std::filesystem::path workdir() const { return sync_dir() / "repo"; }

  git_sync::GitSyncRequest request(git_sync::SyncMode mode, bool force_import = false) {
    return git_sync::GitSyncRequest{token,  t.data_dir, "org-1", t->config().version, sync::DatabaseRunner(t->database()),
                                    progress, folder(),   config,  machine,            mode,
                                    force_import, tree_limits, budget};
  }
  git_sync::SyncRunReport run(git_sync::SyncMode mode = git_sync::SyncMode::Sync, bool force_import = false) {
    return git_sync::run_git_sync(*t, request(mode, force_import));
  }
  // The run's error text; "" when it succeeded.
  std::string run_error(git_sync::SyncMode mode = git_sync::SyncMode::Sync) {
    return error_of([&] { run(mode); });
  }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::int64_t count(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(query).value_or(-1); });
  }
  std::optional<std::string> text(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(query); });
  }
  // A knowledge node of org-1.
  void node(const std::string& id, const std::string& content, const std::string& at = "2026-02-01T10:00:00.000Z") {
    sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES ('" + id +
        "', 'org-1', 'fact', 'Node " + id + "', '" + content + "', '" + at + "', '" + at +
        "') ON CONFLICT(id) DO UPDATE SET content = excluded.content, updated_at = excluded.updated_at");
  }
  bool has_marker(std::string_view name) const { return git_sync::marker_exists(sync_dir(), name); }
  std::string head() const {
    const auto repo = git_sync::open_repository(workdir());
    const auto id = git_sync::head_commit_id(repo.get());
    return id ? git_sync::oid_text(*id) : std::string();
  }

  TestCore t;
  sync::MachineIdentity machine;
  git_sync::GitConfig config;
  std::optional<std::string> token = std::string(kGitToken);
  sync::ProgressSink progress;
  git_sync::GitTreeLimits tree_limits;  // what its merges may take in
  git_sync::PushBudget budget;          // how long a refused push keeps trying
};

// Whether the report's warnings hold this one.
inline bool has_warning(const git_sync::SyncRunReport& report, std::string_view warning) {
  for (const auto& w : report.warnings)
    if (w == warning) return true;
  return false;
}

}  // namespace zelt::testing
