/*
 * Runs the space_remove_data command, and the row removal beneath it, on a data directory whose
 * account has left Team A. The tests cover the refusals and their order, the rows, files, secrets
 * and sync state that must go, what belongs to other spaces and must stay, and a run that fails
 * midway. Most go through Removal::remove(), which sends the command as JSON; those that need the
 * counts call remove_space_rows in a database run of their own.
 */
#include "team/space_data_removal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "sync/space/sync_lock.h"
#include "team/left_space_fixture.h"
#include "team/space_rows_removal.h"

namespace zelt::team {
namespace {

using testing_left::kOwnId;
using testing_left::kTeamA;
using testing_left::kTeamB;
using testing_left::LeftSpaceData;
using testing_left::put_file;

std::string remove_payload(const std::string& space) {
  return dump_compact(Json{{"args", {{"org_id", space}}}});
}

// Kept free of ::testing::Test so that the tests that loop can build a fresh one for each round as
// a plain local. SpaceRemoveDataTest joins it with the gtest base for the others.
struct Removal : LeftSpaceData {
  Answer remove(const std::string& space = kTeamA) { return t.call("space_remove_data", remove_payload(space)); }
};

struct SpaceRemoveDataTest : ::testing::Test, Removal {};

TEST(SpaceRemoveDataCasesTest, RefusesInTheOrderItChecks) {
  struct Case {
    std::string what;
    std::function<void(Removal&)> arrange;
    std::string space;
    std::string answer;
  };
  // The first case also passes a path as the id, so its answer shows that the sign-in is checked
  // before the id. The leave of 48 hours is refused here, while ALeaveOfThreeDaysIsSettled goes
  // through at 72, so the limit lies between the two.
  const std::vector<Case> cases = {
      {"nobody signed in", [](auto& f) { sync::set_context_org(*f.t, std::nullopt); }, "../..", "No one is signed in"},
      {"a path as the id", [](auto&) {}, "../..", "That is not a team space."},
      {"the personal space", [](auto&) {}, kOwnId, "That is not a team space."},
      {"a UUID without a team row", [](auto&) {}, "11111111-2222-4333-8444-555555555555",
       "That is not a team space."},
      {"a leave of two days",
       [](auto& f) { f.leaving_marker(std::chrono::hours(48)); }, kTeamA,
       "A leave of Team A is not settled yet: Zelt checks with the team's repository when it can reach it. Try "
       "again later."},
      {"never in", [](auto&) {}, kTeamB, "You were never in Team B on this computer."},
      {"still in",
       [](auto& f) { f.sql("UPDATE space_members SET status = 'active', left_at = NULL;"); }, kTeamA,
       "You are still in Team A: leave it first, in its members."},
      {"another account still active", [](auto& f) { f.other_account_active(); }, kTeamA,
       "Another account on this computer is still in Team A, so its data stays."},
  };
  for (const auto& c : cases) {
    // Each case gets its own data, since arrange changes rows and markers that would sway the next
    // case.
    Removal f;
    c.arrange(f);
    const Answer a = f.remove(c.space);
    EXPECT_FALSE(a.ok) << c.what;
    EXPECT_EQ(a.value, c.answer) << c.what;
    // A refusal must have no effect: the workspace file and both kb_nodes rows are still there,
    // whichever check said no.
    EXPECT_TRUE(fs::exists(f.workspace() / "notes/a.md")) << c.what;
    EXPECT_EQ(f.count("SELECT count(*) FROM kb_nodes"), 2) << c.what;
  }
}

TEST_F(SpaceRemoveDataTest, WaitsForARunningSyncAndThenGivesUp) {
  // The test clock moves forward when something waits on it, so the removal can use up its wait
  // for the lock without the test sleeping.
  t->state<sync::SyncLockWait>() = {std::chrono::milliseconds(2'000), std::chrono::milliseconds(500)};
  t.clock->advance_on_wait(true);
  // Kept in a variable to the end of the test, so the removal finds the sync running for the whole
  // of its wait.
  const auto held = sync::try_begin_sync(*t);
  const Answer a = remove();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, "A sync is running. Try again in a moment.");
  EXPECT_TRUE(fs::exists(workspace() / "notes/a.md"));
}

TEST_F(SpaceRemoveDataTest, ALeaveOfThreeDaysIsSettled) {
  leaving_marker(std::chrono::hours(72));
  const Answer a = remove();
  ASSERT_TRUE(a.ok) << a.value;
  // Nobody else's leave is involved, so others_leave is null; the next test, whose marker names
  // user-2, gets it filled in.
  EXPECT_EQ(dump_compact(a.value), R"({"others_leave":null})");
  EXPECT_FALSE(fs::exists(sync_dir()));
}

TEST_F(SpaceRemoveDataTest, AnotherAccountsSettledLeaveIsReported) {
  leaving_marker(std::chrono::hours(80), "user-2");
  // Read before the removal, because the marker lies in the sync folder that the removal deletes.
  const std::string at = read_leaving_marker(sync_dir() / kLeavingMarker)->at;
  const Answer a = remove();
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(dump_compact(a.value),
            dump_compact(Json{{"others_leave",
                               {{"space_id", kTeamA}, {"person", "user-2"}, {"at", at}, {"shared_computer", true}}}}));
}

TEST_F(SpaceRemoveDataTest, TakesTheSpaceOffWithoutASyncTrace) {
  add_other_spaces();
  // Each table gets one row for Team A and one for Team B, so a delete that forgets the space
  // filter takes both and fails the counts below.
  sql(std::string("INSERT INTO versions (id, org_id, kind, reason, content) VALUES ('v-a', '") + kTeamA +
      "', 'file', 'edit', 'x'), ('v-b', '" + kTeamB + "', 'file', 'edit', 'y');");
  sql(std::string("INSERT INTO sync_log (id, kind, report_json, space_id) VALUES ('log-a', 'sync', '{}', '") + kTeamA +
      "'), ('log-b', 'sync', '{}', '" + kTeamB + "');");
  // This document is no longer in kb_documents; just its deleted copy ties it to Team A. Its
  // figures folder can therefore be found through deleted_records alone, which has to be read
  // before these rows go.
  sql(std::string("INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES ('kb_documents', "
                  "'doc-gone', '") +
      kTeamA + "', '{}');");
  put_file(data / "figures/doc-gone/p.png", "png");
  // Taken after all the inserts and right before the removal, so any difference later comes from
  // the removal.
  const auto tombstones = rows(testing_purge::kAllTombstones);
  const auto case_chats = rows(testing_purge::kAllCaseChats);
  const auto other_deleted = count(std::string("SELECT count(*) FROM deleted_records WHERE org_id <> '") + kTeamA + "'");

  const Answer a = remove();
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(dump_compact(a.value), R"({"others_leave":null})");

  for (const char* table : {"kb_documents", "kb_nodes", "investigations", "workflow_profiles", "versions"})
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table + " WHERE org_id = '" + kTeamA + "'"), 0) << table;
  EXPECT_EQ(count("SELECT count(*) FROM kb_links WHERE id = 'la-1'"), 0);
  EXPECT_EQ(count(std::string("SELECT count(*) FROM sync_log WHERE space_id = '") + kTeamA + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM versions"), 1) << "team B's version stays";
  EXPECT_EQ(count("SELECT count(*) FROM sync_log"), 1) << "team B's log row stays";
  EXPECT_EQ(count(std::string("SELECT count(*) FROM deleted_records WHERE org_id = '") + kTeamA + "'"), 0);
  EXPECT_EQ(count(std::string("SELECT count(*) FROM deleted_records WHERE org_id <> '") + kTeamA + "'"),
            other_deleted);
  // Compared as whole rows, so a tombstone that was added, dropped or altered shows up even when
  // the count is the same.
  EXPECT_EQ(rows(testing_purge::kAllTombstones), tombstones);
  EXPECT_EQ(rows(testing_purge::kAllCaseChats), case_chats);
  // The team and the membership stay on record; the removal takes the space's contents, not the
  // fact that the person was in it.
  EXPECT_EQ(count("SELECT count(*) FROM organizations WHERE id = '" + std::string(kTeamA) + "'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM space_members WHERE space_id = '" + std::string(kTeamA) + "'"), 1);

  EXPECT_FALSE(fs::exists(data / "documents/a.pdf"));
  EXPECT_FALSE(fs::exists(data / "figures/doc-a"));
  EXPECT_FALSE(fs::exists(data / "figures/doc-gone"));
  EXPECT_FALSE(fs::exists(workspace()));
  EXPECT_FALSE(fs::exists(sync_dir()));
  EXPECT_FALSE(has_secret(typed_key()));
  EXPECT_FALSE(has_sync_state());
  EXPECT_TRUE(outside_intact());
}

// The typed key goes in both rounds. The stored sign-in goes in the first, and stays in the second
// because Team B's saved config makes another space depend on it.
TEST(SpaceRemoveDataCasesTest, TheStoredSignInGoesUnlessAnotherSpaceSharesIt) {
  for (const bool shared : {false, true}) {
    Removal f;
    if (shared) git_sync::save_git_config(git_sync::team_sync_root(f.data) / kTeamB,
                                          LeftSpaceData::test_config(testing_left::kTeamBRemote));
    const Answer a = f.remove();
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_FALSE(f.has_secret(f.typed_key())) << shared;
    EXPECT_EQ(f.has_secret(f.stored_key()), shared) << shared;
  }
}

// The check is for equal counts, not zero: the tables may hold rows already, and the removal must
// not add its own deletions to them.
TEST_F(SpaceRemoveDataTest, AddsNoTombstoneNorRecentlyDeletedRow) {
  const auto tombstones = count("SELECT count(*) FROM sync_tombstones");
  const auto deleted = count("SELECT count(*) FROM deleted_records");
  const auto case_chats = count("SELECT count(*) FROM deleted_case_chats");
  ASSERT_TRUE(remove().ok);
  EXPECT_EQ(count("SELECT count(*) FROM sync_tombstones"), tombstones);
  EXPECT_EQ(count("SELECT count(*) FROM deleted_records"), deleted);
  EXPECT_EQ(count("SELECT count(*) FROM deleted_case_chats"), case_chats);
}

TEST_F(SpaceRemoveDataTest, ThePersonsChatsMoveToThePersonalSpaceAndAreCounted) {
  // This chat has the personal org_id and only its space_id points to Team A. It must count as one
  // in the space, next to the fixture's own-chat, which makes the two that chats_kept reports.
  sql(std::string("INSERT INTO chat_sessions (id, user_id, org_id, space_id) VALUES ('own-chat-2', 'user-1', "
                  "'org-1', '") +
      kTeamA + "');");
  // Called directly because the command's answer carries others_leave and no counts.
  const auto removal = run([&](db::Connection& c) { return remove_space_rows(*t, c, data, kTeamA, kOwnId); });
  EXPECT_EQ(removal.counts.at("chats_kept"), 2);
  EXPECT_EQ(rows("SELECT id, org_id, space_id FROM chat_sessions WHERE id LIKE 'own-chat%' ORDER BY id"),
            (std::vector<std::string>{"own-chat|org-1|org-1", "own-chat-2|org-1|org-1"}));
  EXPECT_EQ(count("SELECT count(*) FROM chat_sessions WHERE id = 'sa-1'"), 0) << "the space's own chat goes";
}

// Three documents, three outcomes: a.pdf stays because doc-p in the personal space names the same
// file, b.pdf goes because Team A alone names it, and c.pdf stays because it lies outside the
// documents folder. Figures go by document id, so doc-a and doc-c lose theirs although their files
// stay.
TEST_F(SpaceRemoveDataTest, ADocumentFileStillNamedElsewhereOrOutsideDocumentsStays) {
  const auto a_pdf = (data / "documents/a.pdf").string();
  put_file(data / "documents/b.pdf", "b");
  put_file(data / "other/c.pdf", "c");
  sql(std::string("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
                  "uploaded_by) VALUES ('doc-p', 'org-1', 'a.pdf', 'a.pdf', 'application/pdf', '") +
      a_pdf + "', 1, 'user-1'), ('doc-b', '" + kTeamA + "', 'b.pdf', 'b.pdf', 'application/pdf', '" +
      (data / "documents/b.pdf").string() + "', 1, 'user-1'), ('doc-c', '" + kTeamA +
      "', 'c.pdf', 'c.pdf', 'application/pdf', '" + (data / "other/c.pdf").string() + "', 1, 'user-1');");
  put_file(data / "figures/doc-c/p.png", "png");
  ASSERT_TRUE(remove().ok);
  EXPECT_TRUE(fs::exists(a_pdf)) << "the personal space's document still names it";
  EXPECT_FALSE(fs::exists(data / "documents/b.pdf"));
  EXPECT_TRUE(fs::exists(data / "other/c.pdf")) << "outside the documents folder";
  EXPECT_FALSE(fs::exists(data / "figures/doc-a"));
  EXPECT_FALSE(fs::exists(data / "figures/doc-c"));
}

TEST_F(SpaceRemoveDataTest, ASideTableWithoutTheColumnIsSkipped) {
  // The new table has nothing that ties a row to a space. Deleting by space would be an SQL error
  // there, so the table must be passed over.
  sql("DROP TABLE lookup_misses; CREATE TABLE lookup_misses (id TEXT PRIMARY KEY);");
  const auto removal = run([&](db::Connection& c) { return remove_space_rows(*t, c, data, kTeamA, kOwnId); });
  // A skipped table is absent from the counts rather than reported as zero, and the other side
  // tables are still handled.
  EXPECT_FALSE(removal.counts.contains("lookup_misses"));
  EXPECT_TRUE(removal.counts.contains("ai_audit_log"));
}

TEST_F(SpaceRemoveDataTest, ARunThatFailsInASideTableIsFinishedByTheNext) {
  // The trigger below fires per deleted row, so without a Team A row in sync_log the delete would
  // go through and nothing would fail.
  sql(std::string("INSERT INTO sync_log (id, kind, report_json, space_id) VALUES ('log-a', 'sync', '{}', '") + kTeamA +
      "');");
  sql("CREATE TEMP TRIGGER refuse_log_delete BEFORE DELETE ON sync_log BEGIN SELECT RAISE(ABORT, 'log is held'); "
      "END;");
  const Answer first = remove();
  EXPECT_FALSE(first.ok);
  EXPECT_EQ(first.value, "Database error: log is held");
  // Files, the sync folder and the secrets may go only once the rows are gone. That leaves the
  // next run everything it needs to finish the work.
  EXPECT_TRUE(fs::exists(sync_dir())) << "no path goes and the connection stays";
  EXPECT_TRUE(has_secret(typed_key()));

  sql("DROP TRIGGER temp.refuse_log_delete;");
  const Answer second = remove();
  ASSERT_TRUE(second.ok) << second.value;
  // The second run has to complete both halves: the rows that the first left behind, and the
  // folders that it never reached.
  EXPECT_EQ(count("SELECT count(*) FROM sync_log"), 0);
  EXPECT_EQ(count(std::string("SELECT count(*) FROM kb_nodes WHERE org_id = '") + kTeamA + "'"), 0);
  EXPECT_FALSE(fs::exists(workspace()));
  EXPECT_FALSE(fs::exists(sync_dir()));
}

}  // namespace
}  // namespace zelt::team
