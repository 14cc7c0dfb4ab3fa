#pragma once
// Computers that sync their personal space org-1 through run_space_sync with
// one bare origin, served over HTTPS by git's own backend. That server is the
// GitHub web host of every computer's hosts setting, so a stored token is the
// GitHub sign-in (renewed through the token endpoint it serves beside the
// repositories); a fake GitHub API answers "/user".
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "git_sync/git_config.h"
#include "git_sync/space_sync/space_sync.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "support/fake_github.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::testing {

inline constexpr const char* kPersonalSpace = "org-1";
inline constexpr const char* kLiveToken = "ghu_live";

// The repository host: a bare "me/notes.git" behind git's backend that signs
// in kLiveToken, and the GitHub API beside it.
struct GithubSyncOrigin {
  GithubSyncOrigin()
      : bare(make_bare_repository(tmp / "served", "me/notes.git")),
        server(GitHttpsServer::Options{.root = tmp / "served", .token = kLiveToken}) {}

  AppConfig config(std::chrono::milliseconds git_idle_limit = std::chrono::seconds(30)) {
    AppConfig c;
    c.hosts.github_web = server.origin() + "/";
    c.hosts.github_api = github.server().origin();
    c.hosts.ca_file = test_certificates().ca_file;
    c.hosts.git_idle_limit = git_idle_limit;
    return c;
  }
  std::string remote() const { return server.url("me/notes.git"); }
  // The subject of the origin's last commit; empty while it has none.
  std::string last_subject() const {
    try {
      return run_git(bare, {"log", "-1", "--format=%s", "main"});
    } catch (const std::exception&) {
      return "";
    }
  }

  TempDir tmp;
  std::filesystem::path bare;
  GitHttpsServer server;
  FakeGithub github;
};

// One computer, signed in as org-1, its personal space connected to a remote.
struct SyncingComputer {
  explicit SyncingComputer(AppConfig config, const std::string& remote) : tc(std::move(config)) {
    tc.setup();
    tc.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    sync::set_context_org(*tc, kPersonalSpace);
    connect(remote);
  }

  git_sync::SpaceSyncDir space() const { return {kPersonalSpace, git_sync::personal_sync_dir(tc.data_dir), false}; }
  git_sync::GitConfig config() const { return *git_sync::load_git_config(space().dir); }

  void connect(const std::string& remote) {
    git_sync::GitConfig c;
    c.remote = remote;
    c.transport = "https";
    c.branch = "main";
    c.author_name = "Zelt on Lab";
    c.author_email = "lab@sync.zelt.invalid";
    c.connected_at = "2026-03-01T09:00:00.000Z";
    c.host_kind = "github";
    git_sync::save_git_config(space().dir, c);
  }
  void change_config(const std::function<void(git_sync::GitConfig&)>& change) {
    auto c = config();
    change(c);
    git_sync::save_git_config(space().dir, c);
  }
  void store_token(const std::string& token) { git_sync::write_secret_for_remote(*tc, config().remote, token); }
  std::optional<std::string> stored_token() {
    return git_sync::read_stored_token(*tc, tc.data_dir, config().remote);
  }

  git_sync::SyncRunReport sync(git_sync::SyncMode mode = git_sync::SyncMode::Sync) {
    return git_sync::run_space_sync(*tc, space(), config(), mode);
  }
  // The display text of the sync's error; empty when it succeeded.
  std::string sync_error(git_sync::SyncMode mode = git_sync::SyncMode::Sync) {
    try {
      sync(mode);
    } catch (const AppError& e) {
      return e.display();
    }
    return "";
  }

  void sql(const std::string& text) {
    db::with_database(tc->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  // The report_json texts of the "sync" rows of the sync log, oldest first.
  std::vector<std::string> sync_log() {
    std::vector<std::string> rows;
    db::with_database(tc->database(), [&](db::Connection& c) {
      c.for_each("SELECT report_json FROM sync_log WHERE kind = 'sync' ORDER BY rowid", {},
                 [&](db::Statement& row) { rows.push_back(row.required_text(0)); });
    });
    return rows;
  }
  // The "sync-status" payloads sent so far.
  std::vector<Json> statuses() const {
    std::vector<Json> out;
    for (auto& e : tc.events->events_named("sync-status")) out.push_back(e.payload);
    return out;
  }
  sync::SpaceSyncEntry entry() { return sync::lock_sync_states(*tc)->entry(kPersonalSpace); }

  TestCore tc;
};

}  // namespace zelt::testing
