#pragma once
// Computers that connect a space to one bare repository "me/notes.git",
// served over HTTPS by git's own backend for one token, through the
// git_sync_connect command as the page calls it. In the GitHub setting the
// git server is the GitHub web host and a fake GitHub answers its API; in the
// other setting the GitHub web host is that fake, and the git server is a
// plain https git server.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "support/fake_github.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::testing {

inline constexpr const char* kConnectToken = "ghp_connect";
inline constexpr const char* kConnectSpace = "org-1";
inline constexpr const char* kConnectTeam = "3c2b1a09-8f7e-4d6c-9b5a-4e3f2d1c0b9a";

struct ConnectOrigin {
  ConnectOrigin()
      : bare(make_bare_repository(tmp / "served", "me/notes.git")),
        server(GitHttpsServer::Options{.root = tmp / "served", .token = kConnectToken}) {}

  // The git server as the GitHub web host (true) or as a plain git server.
  AppConfig config(bool git_server_is_github = true) {
    AppConfig c;
    c.hosts.github_web = git_server_is_github ? server.origin() + "/" : github.web("");
    c.hosts.github_api = github_api();
    c.hosts.ca_file = test_certificates().ca_file;
    c.hosts.git_connect_limit = std::chrono::seconds(10);
    c.hosts.git_idle_limit = std::chrono::seconds(20);
    return c;
  }
  std::string github_api() { return github.server().origin(); }
  std::string remote() const { return server.url("me/notes.git"); }
  // How many commits the origin's main branch has (0 while it has none).
  int commits() const {
    try {
      return std::stoi(run_git(bare, {"rev-list", "--count", "main"}));
    } catch (const std::exception&) {
      return 0;
    }
  }

  TempDir tmp;
  std::filesystem::path bare;
  GitHttpsServer server;
  FakeGithub github;
};

// One computer, signed in as org-1.
struct ConnectingComputer {
  ConnectingComputer(AppConfig config, const std::string& name, const std::string& person = kConnectSpace)
      : tc(std::move(config)), person(person) {
    tc.computer_name->pretty = name;
    tc.setup();
    tc.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    sync::set_context_org(*tc, person);
  }

  // The form as the page sends it: every text empty but the address.
  static Json form(const std::string& remote) {
    return Json{{"remote", remote},
                {"transport", ""},
                {"branch", ""},
                {"username", ""},
                {"author_name", ""},
                {"author_email", ""},
                {"include", {{"documents", true}, {"chats", true}, {"attachments", true}}},
                {"connected_at", ""},
                {"host_kind", ""}};
  }
  Answer connect(const Json& config, const std::optional<std::string>& token = std::nullopt,
                 const std::optional<std::string>& join = std::nullopt, const std::string& space = "") {
    Json args{{"org_id", space.empty() ? person : space}, {"config", config}};
    if (token) args["token"] = *token;
    if (join) args["join"] = *join;
    return tc.call("git_sync_connect", dump_compact(Json{{"args", args}}));
  }

  git_sync::SpaceSyncDir personal() const { return {person, git_sync::personal_sync_dir(tc.data_dir), false}; }
  std::filesystem::path sync_dir(const std::string& space = "") const {
    if (space.empty() || space == person) return git_sync::personal_sync_dir(tc.data_dir);
    return git_sync::team_sync_root(tc.data_dir) / space;
  }
  std::optional<git_sync::GitConfig> git_json(const std::string& space = "") const {
    return git_sync::load_git_config(sync_dir(space));
  }

  void sql(const std::string& text) {
    db::with_database(tc->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::int64_t count(const std::string& query) {
    return db::with_database(tc->database(), [&](db::Connection& c) { return c.query_int(query).value_or(-1); });
  }
  // A team space in which this person is the owner.
  void join_team(const std::string& space) {
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + space + "', 'Team', 'team', 'team');"
        "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" + space + "', '" + person +
        "', 'owner', 'active')");
  }
  void node(const std::string& id) {
    sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('" + id + "', '" + person +
        "', 'fact', 'Node " + id + "', 'text of " + id + "')");
  }
  void document(const std::string& id, const std::string& hash) {
    sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
        "uploaded_by, file_hash) VALUES ('" + id + "', '" + person + "', '" + id + ".pdf', '" + id +
        ".pdf', 'application/pdf', 'documents/" + id + ".pdf', 1, 'user-1', '" + hash + "')");
  }
  void a_case(const std::string& id) {
    sql("INSERT INTO investigations (id, org_id, title, created_by) VALUES ('" + id + "', '" + person + "', 'Case " +
        id + "', 'user-1')");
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

  TestCore tc;
  std::string person;
};

}  // namespace zelt::testing
