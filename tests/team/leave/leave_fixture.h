#pragma once
// Two computers in one team space, "Bench team": the leaver (org-1, a member)
// and a teammate (org-2, an owner), each a core with its own data directory,
// syncing through one bare repository that git's own backend serves over
// HTTPS. Hooks of that repository stand for what the others do while a leave
// runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "command_table/calls.h"
#include "git_sync/git_config.h"
#include "git_sync/git_library.h"
#include "git_sync/remotes.h"
#include "git_sync/repository/repository.h"
#include "git_sync/space_sync/logged_run.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"
#include "sync/tree/metadata_files.h"
#include "team/leaving_marker.h"

namespace zelt::team::testing_leave {

namespace fs = std::filesystem;

inline constexpr const char* kLeaver = "org-1";
inline constexpr const char* kTeammate = "org-2";
inline constexpr const char* kTeam = "5d1e7a40-3b2c-4d8e-9f10-00000000a001";
inline constexpr const char* kTeamName = "Bench team";
inline constexpr const char* kLeaveToken = "tok-leave-5e2a-secret";

// The team's bare repository and its server.
struct TeamRepository {
  TeamRepository()
      : bare(testing::make_bare_repository(tmp / "served", "team.git")),
        server(testing::GitHttpsServer::Options{.root = tmp / "served", .token = kLeaveToken}) {}

  std::string url() const { return server.url("team.git"); }

  // The person's member file on the branch; none without one.
  std::optional<sync::MemberFile> member_file(const std::string& user) const {
    try {
      return sync::parse_member_json(testing::run_git(bare, {"show", "main:members/" + user + ".json"}));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  std::string member_status(const std::string& user) const {
    const auto file = member_file(user);
    return file ? file->role + "|" + file->status : "(none)";
  }

  // A hook of the bare repository, as a shell script body.
  void hook(const std::string& name, const std::string& body) const {
    const auto path = bare / "hooks" / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  }
  // Once a push brings the leaver's member file saying "removed", the branch
  // gets one more commit on top that writes `bytes` at `path` (another
  // computer's commit arriving just after the leave).
  void after_leave_pushed_commit(const std::string& path, const std::string& bytes) {
    hook("post-receive", leave_pushed_test() + commit_on_top(path, bytes) + "fi\ndone\n");
  }
  // The same after every push.
  void after_each_push_commit(const std::string& path, const std::string& bytes) {
    hook("post-receive", "while read old new ref; do\n" + commit_on_top(path, bytes) + "done\n");
  }
  // Every other push is turned away, the first included, because another
  // computer's commit writing `bytes` at `path` got there first. That commit
  // goes into the repository itself, outside the push's quarantine.
  void refuse_every_other_push_after_commit(const std::string& path, const std::string& bytes) {
    const auto count = (tmp / "pushes").string();
    hook("pre-receive", "n=$(cat '" + count + "' 2>/dev/null || echo 0)\nn=$((n + 1))\necho $n > '" + count +
                            "'\n[ $((n % 2)) -eq 0 ] && exit 0\n"
                            "(\n  unset GIT_QUARANTINE_PATH GIT_OBJECT_DIRECTORY GIT_ALTERNATE_OBJECT_DIRECTORIES\n"
                            "  new=$(git rev-parse refs/heads/main)\n" +
                            commit_on_top(path, bytes) + ")\necho 'another push came first' >&2\nexit 1\n");
  }
  // Once a push brings the leaver's "removed" file, the repository is gone
  // from the server (the team's host unreachable) until `bring_back`.
  void vanish_after_leave_pushed() {
    hook("post-receive", leave_pushed_test() + "  mv '" + bare.string() + "' '" + bare.string() + ".away'\nfi\ndone\n");
  }
  void bring_back() {
    fs::rename(bare.string() + ".away", bare);
    fs::remove(bare / "hooks" / "post-receive");
  }

  testing::TempDir tmp;
  fs::path bare;
  testing::GitHttpsServer server;

 private:
  // Shell lines that put a commit writing `bytes` at `path` on top of $new.
  std::string commit_on_top(const std::string& path, const std::string& bytes) {
    const auto content = tmp / ("content-" + std::to_string(++contents));
    std::ofstream(content, std::ios::binary) << bytes;
    return "  export GIT_AUTHOR_NAME=Other GIT_AUTHOR_EMAIL=o@x GIT_COMMITTER_NAME=Other GIT_COMMITTER_EMAIL=o@x\n"
           "  index=$(mktemp)\n"
           "  GIT_INDEX_FILE=$index git read-tree \"$new\"\n"
           "  blob=$(git hash-object -w '" + content.string() + "')\n"
           "  GIT_INDEX_FILE=$index git update-index --add --cacheinfo 100644,$blob," + path + "\n"
           "  tree=$(GIT_INDEX_FILE=$index git write-tree)\n"
           "  commit=$(git commit-tree $tree -p \"$new\" -m 'Zelt sync from Other laptop: changes')\n"
           "  git update-ref refs/heads/main $commit \"$new\"\n"
           "  rm -f $index\n";
  }
  int contents = 0;

  static std::string leave_pushed_test() {
    return std::string("while read old new ref; do\n") + "if git show \"$new:members/" + kLeaver +
           ".json\" 2>/dev/null | grep -q removed; then\n";
  }
};

inline AppConfig leave_config() {
  AppConfig c;
  c.hosts.ca_file = testing::test_certificates().ca_file;
  c.hosts.git_connect_limit = std::chrono::seconds(10);
  c.hosts.git_idle_limit = std::chrono::seconds(20);
  return c;
}

// One computer of the team, signed in as `person`.
struct TeamComputer {
  explicit TeamComputer(std::string who) : person(std::move(who)), t(leave_config()) {
    t.setup();
    t.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    sync::set_context_org(*t, person);
    // The signed-in person's own account row: member files are written for
    // the accounts of this computer.
    sql("INSERT INTO users (id, org_id, name, email) VALUES ('" + person + "', 'org-1', 'Name " + person + "', '" +
        person + "@example.invalid');");
    sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam + "', '" + kTeamName +
        "', 'bench-team', 'team');");
    member_row(kLeaver, "member");
    member_row(kTeammate, "owner");
  }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  void member_row(const std::string& user, const std::string& role, const std::string& status = "active") {
    sql(std::string("INSERT OR REPLACE INTO space_members (space_id, user_id, display_name, role, status, joined_at, "
                    "updated_at) VALUES ('") +
        kTeam + "', '" + user + "', 'Name " + user + "', '" + role + "', '" + status +
        "', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');");
  }
  std::optional<std::string> text(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(query, {}); });
  }
  std::int64_t count(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(query, {}).value_or(-1); });
  }
  // "role|status" of the person's member row here; "(none)" without one.
  std::string member(const std::string& user) {
    return text(std::string("SELECT role || '|' || status FROM space_members WHERE space_id = '") + kTeam +
                "' AND user_id = '" + user + "'")
        .value_or("(none)");
  }
  std::optional<std::string> left_at(const std::string& user) {
    return text(std::string("SELECT left_at FROM space_members WHERE space_id = '") + kTeam + "' AND user_id = '" +
                user + "'");
  }
  bool has_space_row() { return count(std::string("SELECT count(*) FROM organizations WHERE id = '") + kTeam + "'") > 0; }

  git_sync::SpaceSyncDir space() const {
    return git_sync::SpaceSyncDir{kTeam, git_sync::team_sync_root(t.data_dir) / kTeam, true};
  }
  fs::path marker() const { return space().dir / kLeavingMarker; }
  bool has_marker() const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(marker(), ec));
  }
  std::optional<git_sync::GitConfig> config() const { return git_sync::load_git_config(space().dir); }

  // git.json with its repository, and the token stored for the remote.
  void connect(const std::string& remote, const std::string& host_kind = "other") {
    git_sync::GitConfig c;
    c.remote = remote;
    c.transport = "https";
    c.branch = "main";
    c.author_name = "Zelt on " + person;
    c.author_email = person + "@sync.zelt.invalid";
    c.connected_at = "2026-03-01T09:00:00.000Z";
    c.host_kind = host_kind;
    git_sync::save_git_config(space().dir, c);
    if (!git_sync::is_web_remote(remote)) return;
    git_sync::ensure_git_library();
    const auto repo = git_sync::open_or_init_repository(space().dir / git_sync::kRepoFolder, "main");
    git_sync::ensure_origin_remote(repo.get(), remote);
    git_sync::write_secret_for_remote(*t, remote, kLeaveToken);
  }
  git_sync::SyncRunReport sync() {
    return git_sync::run_logged_git_sync(*t, t.data_dir, space(), *config(), std::string(kLeaveToken));
  }
  std::int64_t sync_log_rows() { return count("SELECT count(*) FROM sync_log WHERE kind = 'sync'"); }

  Answer leave(const std::string& space_id = kTeam) {
    return call_sync(*t, "space_leave", Json{{"args", {{"org_id", space_id}}}});
  }

  std::string person;
  testing::TestCore t;
};

// The leaver and the teammate, both connected and synced once.
struct TwoComputers {
  TwoComputers() {
    leaver.connect(repository.url());
    teammate.connect(repository.url());
    teammate.sync();
    leaver.sync();
    teammate.sync();
  }

  TeamRepository repository;
  TeamComputer leaver{kLeaver};
  TeamComputer teammate{kTeammate};
};

}  // namespace zelt::team::testing_leave
