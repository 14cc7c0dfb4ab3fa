/*
 * Sets up both sides of a team tick and reads back what it did. TeamOrigins holds the remote side:
 * a test makes a repository, passes its address to connect, and changes member files with
 * put_member. TickComputer holds the local side: helpers write rows, markers and git.json, tick
 * runs one real turn with the recording step, and the readers then return rows, events and sync
 * states. Time moves only when a test advances the clock, so waits of minutes are exact and take
 * no real time.
 */
#pragma once
// One computer for the team tick: signed in as org-1 on a manual clock, its
// team spaces' repositories served over HTTPS by git's own backend, and a
// sync step that only records which spaces it was given (and notes the run,
// as the real one does).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "git_sync/git_config.h"
#include "git_sync/git_library.h"
#include "git_sync/repository/repository.h"
#include "git_sync/space_sync/run_outcome.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"
#include "sync/tree/metadata_files.h"
#include "team/leaving_marker.h"
#include "team/membership_event.h"
#include "team/tick/auto_sync_tick.h"

namespace zelt::team::testing_tick {

namespace fs = std::filesystem;

inline constexpr const char* kOwnId = "org-1";
inline constexpr const char* kTeamA = "2a6f0c1e-0d4b-4c5a-9e1f-000000000001";
inline constexpr const char* kTeamB = "2a6f0c1e-0d4b-4c5a-9e1f-000000000002";
// The server is set up with this token and connect stores the same one for the remote, so both
// sides have to use this constant.
inline constexpr const char* kTickToken = "tok-tick-7c1e-secret";
// Used for the member row and for the marker. A leave is only settled while the two times agree.
inline constexpr const char* kLeftAt = "2026-01-05T00:00:00.000Z";

// Bare repositories served over HTTPS; each team space has its own.
struct TeamOrigins {
  TeamOrigins() : server(testing::GitHttpsServer::Options{.root = served(tmp), .token = kTickToken}) {}
  // Creates the folder before the server receives it as its root.
  static fs::path served(const testing::TempDir& tmp) {
    fs::create_directories(tmp / "served");
    return tmp / "served";
  }

  // A repository with one first commit; its https address.
  std::string make(const std::string& name) {
    const auto bare = testing::make_bare_repository(tmp / "served", name + ".git");
    // Works on the bare repository by its path on disk, so seeding does not go through the HTTPS
    // server.
    testing::GitClone seed(bare.string(), tmp / ("seed-" + name));
    seed.commit({{"manifest.json", "{}"}}, "Zelt sync from Other laptop: first");
    seed.push();
    return server.url(name + ".git");
  }
  // A repository without commits; its https address.
  std::string make_empty(const std::string& name) {
    testing::make_bare_repository(tmp / "served", name + ".git");
    return server.url(name + ".git");
  }
  // The repository's next commit writes the person's member file.
  void put_member(const std::string& name, const std::string& user_id, const std::string& role,
                  const std::string& status) {
    // Commits by path and not through the server, so it works while the server answers with errors
    // and adds nothing to its request list. The counter gives each clone its own folder: team-a
    // and then team-b use other-team-a-1 and other-team-b-2.
    testing::GitClone other((tmp / "served" / (name + ".git")).string(),
                            tmp / ("other-" + name + "-" + std::to_string(++clones)));
    sync::MemberFile file{user_id,  "Name " + user_id, role, status, "2026-01-01T00:00:00.000Z",
                          "2026-01-06T00:00:00.000Z", std::nullopt, std::nullopt};
    other.commit({{"members/" + user_id + ".json", sync::write_member_json(file)}});
    other.push();
  }

  // Must be declared before server, whose root is made from it during construction. It is also
  // destroyed after the server for the same reason.
  testing::TempDir tmp;
  testing::GitHttpsServer server;
  int clones = 0;
};

// The spaces given to the sync step, in order.
struct RecordedSyncs {
  std::vector<std::string> ids;
  SpaceSyncStep step() {
    // The step keeps a pointer to this object, which must therefore outlive it.
    return [this](Core& core, const git_sync::SpaceSyncDir& space, const git_sync::GitConfig&) {
      ids.push_back(space.space_id);
      // Without this note the space would still count as never synced and would be due again on
      // the next tick.
      git_sync::record_run_outcome(core, space.space_id, std::nullopt, std::nullopt);
    };
  }
};

struct TickComputer {
  TickComputer() : t(config()) {
    t.setup();
    // Midnight on 1 March 2026, 55 days after kLeftAt, so a pending leave lies well in the past.
    t.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    sync::set_context_org(*t, std::string(kOwnId));
  }
  // Static because the constructor calls it while t, the first member, is still being built.
  static AppConfig config() {
    AppConfig c;
    // Gives the core the authority file of the test certificates, which it needs to verify the
    // HTTPS server.
    c.hosts.ca_file = testing::test_certificates().ca_file;
    return c;
  }

  void tick() { run_auto_sync_tick(*t, syncs.step()); }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  void add_team(const std::string& id) {
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + id + "', 'Team " + id + "', 'team-" + id +
        "', 'team');");
  }
  void member_row(const std::string& space, const std::string& user, const std::string& role,
                  const std::string& status, const std::optional<std::string>& left_at = std::nullopt) {
    // Values are joined into the SQL text as they are, so they must not contain a single quote.
    // Without left_at the column is NULL, as for a member who has not left.
    sql("INSERT INTO space_members (space_id, user_id, role, status, updated_at, left_at) VALUES ('" + space +
        "', '" + user + "', '" + role + "', '" + status + "', '" + kLeftAt + "', " +
        (left_at ? "'" + *left_at + "'" : std::string("NULL")) + ");");
  }
  // "role|status" of the person's member row; empty without one.
  std::string member(const std::string& space, const std::string& user = kOwnId) {
    std::string out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each("SELECT role, status FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                 {db::Value(space), db::Value(user)},
                 [&](db::Statement& s) { out = s.text(0) + "|" + s.text(1); });
    });
    return out;
  }

  fs::path team_dir(const std::string& id) const { return git_sync::team_sync_root(t.data_dir) / id; }
  fs::path marker(const std::string& id) const { return team_dir(id) / kLeavingMarker; }
  bool has_marker(const std::string& id) const {
    std::error_code ec;
    // Looks at the entry itself without following a link, so even a link to nothing counts as a
    // marker. A missing folder gives false and no exception.
    return fs::exists(fs::symlink_status(marker(id), ec));
  }

  // Leaves auto_sync, token_rejected_at and reset_by at their defaults, with which the tick does
  // sync the space. Tests of a refusal set them through change_config.
  static git_sync::GitConfig config_for(const std::string& remote) {
    git_sync::GitConfig c;
    c.remote = remote;
    c.transport = "https";
    c.branch = "main";
    c.author_name = "Zelt on Lab";
    c.author_email = "lab@sync.zelt.invalid";
    c.connected_at = "2026-03-01T09:00:00.000Z";
    c.host_kind = "other";
    return c;
  }
  // git.json and a repository whose origin is the remote, with its token stored.
  void connect(const fs::path& sync_dir, const std::string& remote) {
    git_sync::save_git_config(sync_dir, config_for(remote));
    // The library has to be ready before the repository is opened in the next step.
    git_sync::ensure_git_library();
    const auto repo = git_sync::open_or_init_repository(sync_dir / git_sync::kRepoFolder, "main");
    git_sync::ensure_origin_remote(repo.get(), remote);
    git_sync::write_secret_for_remote(*t, remote, kTickToken);
  }
  void change_config(const fs::path& sync_dir, const std::function<void(git_sync::GitConfig&)>& change) {
    // Requires a git.json in the folder, because the loaded value is used without a check.
    auto c = *git_sync::load_git_config(sync_dir);
    change(c);
    git_sync::save_git_config(sync_dir, c);
  }
  // A team space org-1 left at kLeftAt, its marker still waiting.
  void pending_leave(const std::string& id, const std::string& role = "member") {
    add_team(id);
    member_row(id, kOwnId, role, "removed", std::string(kLeftAt));
    fs::create_directories(team_dir(id));
    // Carries the same time as the row above. The folder has to exist first, since the marker lies
    // inside it.
    write_leaving_marker(marker(id), LeavingMarker{kLeftAt, std::string(kOwnId)});
  }

  // Returns a copy made under the lock. Changing it has no effect on the tick; tests that set a
  // value go through lock_sync_states.
  sync::SpaceSyncEntry entry(const std::string& id) { return sync::lock_sync_states(*t)->entry(id); }
  // Keeps the order of sending and leaves out other events, such as sync-status, so tests can
  // count the settled leaves directly.
  std::vector<testing::RecordingEvents::Event> membership_events() const {
    std::vector<testing::RecordingEvents::Event> out;
    for (auto& e : t.events->events())
      if (e.name == kSpaceLeftEvent || e.name == kSpaceBackEvent) out.push_back(e);
    return out;
  }

  testing::TestCore t;
  RecordedSyncs syncs;
};

}  // namespace zelt::team::testing_tick
