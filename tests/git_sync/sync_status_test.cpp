/*
 * Tests the sync status shown for a space, from the rules to the events sent to the page. The
 * first tests feed hand-made snapshots to the decision rules. The fixture tests then let
 * compute_sync_status gather the same facts from the configuration file, the database, the marker
 * files and the sync states in memory. The last ones check which statuses are published and what a
 * successful sync resets. Most fixture tests first save a configuration and set the context,
 * because without either one the status is off.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_markers.h"
#include "git_sync/sync_status.h"
#include "git_sync/team_space_id.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {
namespace {

using testing::kTeam;

// Builds a connected configuration; the parameters are the parts that change the status: automatic
// sync, the time the host refused the token, and the name of whoever started the repository over.
GitConfig config_with(bool auto_sync = true, std::optional<std::string> rejected = std::nullopt,
                      std::optional<std::string> reset_by = std::nullopt) {
  GitConfig c;
  c.remote = "https://github.com/me/notes.git";
  c.transport = "https";
  c.branch = "main";
  c.connected_at = "2026-01-01T00:00:00.000Z";
  c.host_kind = "github";
  c.auto_sync = auto_sync;
  c.token_rejected_at = std::move(rejected);
  c.reset_by = std::move(reset_by);
  return c;
}

TEST(SyncStatusRulesTest, StateTable) {
  struct Case {
    std::string name;
    std::optional<GitConfig> config;
    bool signed_in, syncing;
    std::optional<std::string> error;
    std::uint64_t pending, to_decide;
    std::string state, text;
    std::optional<std::string> shown_error;
    std::optional<std::string> unsent = std::nullopt;  // why commits made here wait to be sent
  };
  const auto none = std::nullopt;
  const GitConfig plain = config_with();
  const GitConfig rejected = config_with(true, "2026-02-01T00:00:00.000Z");
  const GitConfig reset = config_with(true, none, "Laptop");
  const std::string offline = "Could not reach the repository: timed out";
  // The rows fix the order of precedence. Off beats syncing, and syncing beats a repository
  // started over, though the text of the latter still shows. Then come a refused token and other
  // errors, things to decide, unsent commits and waiting changes. An error saying the sign-in
  // still works is hidden and does not outrank things to decide: with 3 of them the text is "3 to
  // decide", with none "Retrying shortly".
  const Case cases[] = {
      {"no configuration", none, true, false, none, 5, 2, "off", "Sync is off", none},
      {"nobody signed in", plain, false, true, "boom", 5, 2, "off", "Sync is off", none},
      {"syncing beats conflicts", plain, true, true, none, 0, 4, "syncing", "Syncing", none},
      {"syncing keeps the error", plain, true, true, "boom", 0, 0, "syncing", "Syncing", "boom"},
      {"syncing while started over", reset, true, true, none, 0, 0, "syncing", "Started over from Laptop: choose", none},
      {"started over", reset, true, false, "boom", 3, 1, "decide", "Started over from Laptop: choose", "boom"},
      {"sign-in refused, no error", rejected, true, false, none, 3, 0, "attention", "Needs your sign-in",
       "Needs your sign-in: the host no longer accepts the stored one."},
      {"sign-in refused, another error", rejected, true, false, "boom", 3, 0, "attention", "Needs your attention",
       "boom"},
      {"sign-in still works, nothing to decide", plain, true, false, "Refused, but your Sign-In Still Works.", 2, 0,
       "pending", "Retrying shortly", none},
      {"sign-in still works, something to decide", plain, true, false, "sign-in still works", 2, 3, "decide",
       "3 to decide", none},
      {"offline", plain, true, false, offline, 5, 0, "offline", "Offline, 5 waiting", offline},
      {"offline in other words", plain, true, false, "We are OFFLINE", 0, 7, "offline", "Offline, 0 waiting",
       "We are OFFLINE"},
      {"a credential error", plain, true, false, "Bad credentials", 1, 0, "attention", "Needs your sign-in",
       "Bad credentials"},
      {"a token error", plain, true, false, "The TOKEN expired", 1, 0, "attention", "Needs your sign-in",
       "The TOKEN expired"},
      {"any other error", plain, true, false, "merge failed", 1, 0, "attention", "Needs your attention",
       "merge failed"},
      {"conflicts and duplicates", plain, true, false, none, 5, 3, "decide", "3 to decide", none},
      {"changes waiting", plain, true, false, none, 5, 0, "pending", "5 waiting", none},
      {"up to date", plain, true, false, none, 0, 0, "idle", "Up to date", none},
      {"commits not sent", plain, true, false, none, 0, 0, "pending", "Not sent yet", unsent_sentence("refused"),
       "refused"},
      {"commits not sent and changes waiting", plain, true, false, none, 4, 0, "pending", "Not sent yet",
       unsent_sentence("refused"), "refused"},
      {"commits not sent and something to decide", plain, true, false, none, 0, 2, "decide", "2 to decide",
       unsent_sentence("refused"), "refused"},
      {"commits not sent, then offline", plain, true, false, offline, 0, 0, "offline", "Offline, 0 waiting", offline,
       "refused"},
  };
  for (const auto& c : cases) {
    StatusSnapshot snap;
    snap.space_id = "s";
    snap.config = c.config;
    snap.signed_in = c.signed_in;
    snap.syncing = c.syncing;
    snap.last_sync_at = "2026-01-05T00:00:00.000Z";
    snap.last_error = c.error;
    snap.pending = c.pending;
    snap.to_decide = c.to_decide;
    snap.unsent = c.unsent;
    // The snapshot is the sole argument, so these rules can be tested without a database or a
    // core.
    SyncStatus s = decide_sync_status(snap);
    EXPECT_EQ(s.state, c.state) << c.name;
    EXPECT_EQ(s.text, c.text) << c.name;
    EXPECT_EQ(s.last_error, c.shown_error) << c.name;
    EXPECT_EQ(s.last_sync_at, "2026-01-05T00:00:00.000Z") << c.name;
    EXPECT_FALSE(s.changed) << c.name;
    // Off hides the counts: the 5 pending and 2 to decide given in those rows come out as 0. Other
    // states pass both counts through, even where the text does not mention them.
    if (c.state == "off") {
      EXPECT_EQ(s.pending, 0u) << c.name;
      EXPECT_EQ(s.to_decide, 0u) << c.name;
      // Without a configuration automatic sync reads as false; with one, its own setting is kept,
      // here true.
      EXPECT_EQ(s.auto_sync, c.config.has_value()) << c.name;
    } else {
      EXPECT_EQ(s.pending, c.pending) << c.name;
      EXPECT_EQ(s.to_decide, c.to_decide) << c.name;
      EXPECT_TRUE(s.auto_sync) << c.name;
    }
  }
}

TEST(SyncStatusRulesTest, JsonForm) {
  // The third argument appears as "auto" in the JSON, and missing optional values are written as
  // null instead of being left out.
  SyncStatus off = make_off_status("s", std::nullopt, true);
  EXPECT_EQ(dump_compact(off.to_json()),
            "{\"space_id\":\"s\",\"state\":\"off\",\"text\":\"Sync is off\",\"pending\":0,\"last_sync_at\":null,"
            "\"last_error\":null,\"to_decide\":0,\"changed\":false,\"auto\":true}");
}

// Gives each test a fresh core with one team row, kTeam, plus helpers to connect a space, add sync
// log rows and read the events sent.
struct StatusFixture : ::testing::Test {
  testing::TestCore t;

  void SetUp() override {
    t.setup();
    run(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam + "', 'T', 't', 'team')");
  }
  void run(const std::string& sql) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(sql); });
  }
  // Saves where the status code will look: the team has its own folder below sync/spaces, any
  // other space uses sync itself.
  void connect(const std::string& space, const GitConfig& config) {
    save_git_config(space == kTeam ? t.data_dir / "sync/spaces" / space : t.data_dir / "sync", config);
  }
  // space_sql is pasted in as an SQL expression, so a caller passes a quoted id, or NULL for the
  // personal space. A failure logged this way carries no error message.
  void log_sync(const std::string& created_at, bool ok, const std::string& space_sql, const std::string& kind = "sync") {
    run("INSERT INTO sync_log (id, kind, report_json, created_at, space_id) VALUES (lower(hex(randomblob(8))), '" +
        kind + "', '{\"ok\":" + (ok ? "true" : "false") + "}', '" + created_at + "', " + space_sql + ")");
  }
  std::vector<Json> events() {
    std::vector<Json> out;
    for (const auto& e : t.events->events_named("sync-status")) out.push_back(e.payload);
    return out;
  }
};

TEST_F(StatusFixture, OffWithoutAConfigurationButWithTheLastSync) {
  log_sync("2026-01-03T00:00:00.000Z", true, std::string("'") + kTeam + "'");
  log_sync("2026-01-04T00:00:00.000Z", false, std::string("'") + kTeam + "'");      // failed
  log_sync("2026-01-05T00:00:00.000Z", true, std::string("'") + kTeam + "'", "export");  // no sync
  log_sync("2026-01-06T00:00:00.000Z", true, "NULL");  // the personal space's, not the team's
  // With the context set, the missing configuration is what keeps the team off.
  sync::set_context_org(*t, "org-1");
  SyncStatus team = compute_sync_status(*t, kTeam);
  EXPECT_EQ(team.state, "off");
  EXPECT_EQ(team.text, "Sync is off");
  EXPECT_FALSE(team.auto_sync);
  // The newest row that is a sync, succeeded and belongs to the team; the three later rows each
  // miss one of these conditions.
  EXPECT_EQ(team.last_sync_at, "2026-01-03T00:00:00.000Z");
  EXPECT_EQ(compute_sync_status(*t, "org-1").last_sync_at, "2026-01-06T00:00:00.000Z");
  // Kept in memory from then on.
  run("DELETE FROM sync_log");
  EXPECT_EQ(compute_sync_status(*t, kTeam).last_sync_at, "2026-01-03T00:00:00.000Z");
}

TEST_F(StatusFixture, OffBeforeTheContextWithTheSpacesOwnAuto) {
  connect(kTeam, config_with(false));
  // A configuration alone is not enough: before the context is set the space is off, yet its own
  // automatic sync setting is reported.
  SyncStatus before = compute_sync_status(*t, kTeam);
  EXPECT_EQ(before.state, "off");
  EXPECT_FALSE(before.auto_sync);
  // The changed setting shows at once, so the file is read again on the next call.
  connect(kTeam, config_with(true));
  EXPECT_TRUE(compute_sync_status(*t, kTeam).auto_sync);
  // A blank id cannot be resolved to a folder; the caller gets an off status, not an exception.
  EXPECT_EQ(compute_sync_status(*t, "   ").state, "off");
}

TEST_F(StatusFixture, CountsPendingConflictsAndDuplicates) {
  connect(kTeam, config_with());
  sync::set_context_org(*t, "org-1");
  SyncStatus idle = compute_sync_status(*t, kTeam);
  EXPECT_EQ(idle.state, "idle");
  EXPECT_EQ(idle.text, "Up to date");

  run(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n1', '") + kTeam +
      "', 'fact', 'A', ''), ('n2', '" + kTeam + "', 'fact', 'B', '')");
  SyncStatus pending = compute_sync_status(*t, kTeam);
  EXPECT_EQ(pending.state, "pending");
  EXPECT_EQ(pending.text, "2 waiting");
  EXPECT_EQ(pending.pending, 2u);

  // c1 and c2 are open conflicts of the team. c3 is resolved and c4 has no space id, so neither
  // counts.
  run(std::string("INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, space_id, "
                  "resolved_at) VALUES ('c1', 'kb_nodes', 'n1', 'local', '{}', '{}', '") +
      kTeam + "', NULL), ('c2', 'kb_nodes', 'n2', 'local', '{}', '{}', '" + kTeam +
      "', NULL), ('c3', 'kb_nodes', 'n2', 'local', '{}', '{}', '" + kTeam +
      "', '2026-01-01'), ('c4', 'kb_nodes', 'n2', 'local', '{}', '{}', NULL, NULL)");
  // Starts with the quote that closes org_id and runs up to uploaded_by, so each row adds just its
  // file hash.
  const std::string doc = "', 'f', 'manual.pdf', 'application/pdf', '/x', 1, 'user-1', ";
  // d1 and d2 share a hash and make one group. The empty hashes of d3 and d4 do not make them
  // duplicates, and d5 belongs to another space.
  run(std::string("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, "
                  "file_hash) VALUES ('d1', '") +
      kTeam + doc + "'h1'), ('d2', '" + kTeam + doc + "'h1'), ('d3', '" + kTeam + doc + "''), ('d4', '" + kTeam +
      doc + "''), ('d5', 'org-1" + doc + "'h1')");
  SyncStatus decide = compute_sync_status(*t, kTeam);
  EXPECT_EQ(decide.state, "decide");
  EXPECT_EQ(decide.text, "3 to decide");  // two open conflicts, one group of duplicates
  EXPECT_EQ(decide.to_decide, 3u);
  // Two nodes and the team's four documents; d5 and the conflicts add nothing.
  EXPECT_EQ(decide.pending, 6u);

  // Syncing shows while conflicts are open.
  sync::lock_sync_states(*t)->running_space = kTeam;
  EXPECT_EQ(compute_sync_status(*t, kTeam).state, "syncing");
  // A run in another space does not make this one show as syncing.
  sync::lock_sync_states(*t)->running_space = "another";
  EXPECT_EQ(compute_sync_status(*t, kTeam).state, "decide");

  // Counting needs the database guard: a caller that holds it gets the off
  // status, since the sync folder cannot be resolved either.
  db::DatabaseGuard held(t->database());
  EXPECT_EQ(compute_sync_status(*t, kTeam).state, "off");
}

TEST_F(StatusFixture, ErrorsOfTheEntryShowInTheStatus) {
  connect(kTeam, config_with());
  sync::set_context_org(*t, "org-1");
  run(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n1', '") + kTeam +
      "', 'fact', 'A', '')");
  // This error reads as offline, and the one unsynced node gives "1 waiting".
  sync::lock_sync_states(*t)->entry(kTeam).last_error = "Could not reach the repository: no route";
  SyncStatus offline = compute_sync_status(*t, kTeam);
  EXPECT_EQ(offline.state, "offline");
  EXPECT_EQ(offline.text, "Offline, 1 waiting");
  EXPECT_EQ(offline.last_error, "Could not reach the repository: no route");
  connect(kTeam, config_with(true, "2026-02-01T00:00:00.000Z"));
  // Clears the error so that the refusal time in the configuration is the one cause left for the
  // sign-in request.
  sync::lock_sync_states(*t)->entry(kTeam).last_error.reset();
  SyncStatus rejected = compute_sync_status(*t, kTeam);
  EXPECT_EQ(rejected.state, "attention");
  EXPECT_EQ(rejected.text, "Needs your sign-in");
}

// After a start (the sync states empty), the sync log's latest sync of the
// space tells: a failure shows until a sync succeeds; a failure that a later
// success followed, or one of another space, shows nothing.
TEST_F(StatusFixture, AFailedLastSyncOfAnEarlierStartShowsUntilASyncSucceeds) {
  connect(kTeam, config_with());
  sync::set_context_org(*t, "org-1");
  const std::string team = std::string("'") + kTeam + "'";
  // Nests the error message inside the report, which is where the status looks for it after a
  // restart.
  const auto failed = [&](const std::string& at, const std::string& error) {
    run("INSERT INTO sync_log (id, kind, report_json, created_at, space_id) VALUES (lower(hex(randomblob(8))), "
        "'sync', json_object('mode', 'sync', 'ok', json('false'), 'report', json_object('error', '" + error +
        "')), '" + at + "', " + team + ")");
  };
  // Stands in for a restart: the states in memory go, while the database and the configuration
  // stay.
  const auto restart = [&] { sync::lock_sync_states(*t)->entries.clear(); };

  failed("2026-01-04T00:00:00.000Z", "The repository rejected the stored sign-in.");
  log_sync("2026-01-03T00:00:00.000Z", true, team);
  failed("2026-01-05T00:00:00.000Z", "Not found: NULL");
  // The row is found by its time because its id is random. Moved away from the team, it leaves the
  // failure of January 4 as the team's latest sync.
  run("UPDATE sync_log SET space_id = NULL WHERE created_at = '2026-01-05T00:00:00.000Z'");  // the personal space's
  restart();
  SyncStatus refused = compute_sync_status(*t, kTeam);
  EXPECT_EQ(refused.state, "attention");
  EXPECT_EQ(refused.text, "Needs your sign-in");
  EXPECT_EQ(refused.last_error, "The repository rejected the stored sign-in.");
  // The failure supplies the error, but the time shown is still that of the last success.
  EXPECT_EQ(refused.last_sync_at, "2026-01-03T00:00:00.000Z");

  failed("2026-01-06T00:00:00.000Z", "reading from 127.0.0.1:443 timed out");
  restart();
  // The log holds the bare network error; the status puts the "Could not reach the repository"
  // wording in front of it.
  EXPECT_EQ(compute_sync_status(*t, kTeam).last_error,
            "Could not reach the repository: reading from 127.0.0.1:443 timed out");

  // A run of this process comes first, and a later success ends the story.
  restart();
  // An attempt recorded in this process makes the status ignore the failure of January 6 in the
  // log.
  sync::lock_sync_states(*t)->entry(kTeam).last_attempt_at = t.clock->monotonic_now();
  EXPECT_EQ(compute_sync_status(*t, kTeam).state, "idle");
  log_sync("2026-01-07T00:00:00.000Z", true, team);
  restart();
  EXPECT_EQ(compute_sync_status(*t, kTeam).state, "idle");
}

// A commit that did not reach the repository is no "Up to date": the status
// says it waits to be sent and why, until a push goes through.
TEST_F(StatusFixture, CommitsWaitingToBeSentShowWithTheirReason) {
  connect(kTeam, config_with());
  sync::set_context_org(*t, "org-1");
  const auto folder = t.data_dir / "sync/spaces" / kTeam;
  // The marker file holds the reason as plain text, and the status places it at the end of its
  // sentence.
  write_marker(folder, kUnsentMarker, "Push rejected: refs/heads/main: failed to update ref");
  SyncStatus unsent = compute_sync_status(*t, kTeam);
  EXPECT_EQ(unsent.state, "pending");
  EXPECT_EQ(unsent.text, "Not sent yet");
  EXPECT_EQ(unsent.last_error,
            "Your latest changes are saved on this computer but have not reached the repository yet; Zelt sends "
            "them with the next sync. The last try: Push rejected: refs/heads/main: failed to update ref");
  remove_marker(folder, kUnsentMarker);
  // Nothing is kept from the earlier call: once the marker is gone, so is the warning.
  EXPECT_EQ(compute_sync_status(*t, kTeam).text, "Up to date");
}

TEST_F(StatusFixture, PublishesOnlyWhatThePageNeeds) {
  SyncStatus idle = make_off_status("s", std::nullopt, true);
  idle.state = "idle";
  publish_sync_status(*t, idle);
  publish_sync_status(*t, idle);
  // The second status equals the last one sent for this space, so it is dropped.
  EXPECT_EQ(events().size(), 1u);
  SyncStatus other = idle;
  other.pending = 1;
  publish_sync_status(*t, other);
  publish_sync_status(*t, idle);
  // The comparison is with the last status sent, not with older ones, so going back to `idle`
  // counts as a change: 1 + 2 = 3.
  EXPECT_EQ(events().size(), 3u);
  publish_sync_status(*t, make_off_status("another space", std::nullopt, true));
  // The last status is kept per space, so another space's first one goes out.
  EXPECT_EQ(events().size(), 4u);

  SyncStatus syncing = idle;
  syncing.state = "syncing";
  publish_sync_status(*t, syncing);
  publish_sync_status(*t, syncing);
  // Syncing statuses are sent even when nothing differs: 4 + 2 = 6.
  EXPECT_EQ(events().size(), 6u);

  SyncStatus changed = idle;
  changed.changed = true;
  publish_sync_status(*t, changed);
  publish_sync_status(*t, changed);
  // A status with `changed` set is also sent each time, since it tells of new data and not just of
  // a new state: 6 + 2 = 8.
  EXPECT_EQ(events().size(), 8u);
  EXPECT_EQ(events().back(), changed.to_json());
  EXPECT_EQ(sync::lock_sync_states(*t)->entry("s").last_status, changed);
}

TEST_F(StatusFixture, RecordingASuccess) {
  connect(kTeam, config_with());
  sync::set_context_org(*t, "org-1");
  {
    // The lock ends with this block, before record_sync_success needs the same states.
    auto states = sync::lock_sync_states(*t);
    auto& e = states->entry(kTeam);
    e.last_error = "boom";
    e.next_attempt_at = std::chrono::steady_clock::now();
  }
  // 1,767,225,600 seconds after the epoch is the start of 2026; the remaining 5 ms must show as
  // ".005" in the time sent.
  t.clock->set(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'225'600'005)));
  record_sync_success(*t, kTeam);
  record_sync_success(*t, kTeam);  // the same status, sent again: it has `changed`
  auto sent = events();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["state"], "idle");
  EXPECT_EQ(sent[0]["changed"], true);
  EXPECT_EQ(sent[0]["last_sync_at"], "2026-01-01T00:00:00.005Z");
  // The old error is cleared before the status is computed, so "boom" is not sent along with the
  // success.
  EXPECT_EQ(sent[0]["last_error"], nullptr);
  auto states = sync::lock_sync_states(*t);
  const auto& e = states->entry(kTeam);
  // A success also drops the planned next attempt and leaves retry_now set, so an earlier
  // failure's delay does not outlast it.
  EXPECT_TRUE(e.retry_now);
  EXPECT_FALSE(e.next_attempt_at);
  EXPECT_FALSE(e.last_error);
}

}  // namespace
}  // namespace zelt::git_sync
