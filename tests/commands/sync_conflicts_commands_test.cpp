/*
 * Takes sync conflicts through their life: they are recorded with record_conflict, listed by
 * sync_conflicts and closed by sync_resolve_conflict. Keep only marks a conflict as decided, while
 * restore writes the version that lost, so the side that comes back depends on the KeptSide it was
 * recorded with. SetUp gives one document and one node to disagree about, and the tests compare
 * these records and resolved_at before and after. Time comes from the core's test clock, which the
 * tests and the conflict helper advance by hand, so timestamps can be compared exactly.
 */
#include <gtest/gtest.h>

#include "commands/signed_in_fixture.h"
#include "core/files.h"
#include "core/time.h"
#include "sync/tables/row_access.h"
#include "sync/merge/sync_conflicts.h"
#include "sync/tables/synced_tables.h"

namespace zelt {
namespace {

using testing::kPersonal;
using testing::kTeam;

struct SyncConflictCommandsTest : testing::SignedInFixture {
  std::string doc_path() { return path_text(t.data_dir / "documents" / "pump.pdf"); }

  // The base goes first, since it prepares the database these rows go into. Both records carry a
  // fixed updated_at, so a later write by a command shows up as a changed time.
  void SetUp() override {
    SignedInFixture::SetUp();
    run("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, "
        "updated_at) VALUES ('doc-1', 'org-1', 'pump.pdf', 'Pump manual', 'application/pdf', ?1, 10, 'user-1', "
        "'2026-02-01T10:00:00.000Z')",
        {db::Value(doc_path())});
    sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, updated_at) VALUES ('n-1', 'org-1', "
        "'fact', 'Local title', 'Local content', 'draft', '2026-02-01T10:00:00.000Z')");
  }

  // The whole record as JSON, or null if there is no such row. The table must be one that
  // find_synced_table knows, because its result is dereferenced at once.
  Json row(const std::string& table, const std::string& id) {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return sync::read_row_json(c, *sync::find_synced_table(table), Json{{"id", id}}).value_or(Json(nullptr));
    });
  }

  // Stores a conflict as the import does and gives its id.
  std::string conflict(const char* space, const std::string& table, const std::string& id, sync::KeptSide kept,
                       const Json& local, const Json& remote,
                       std::optional<std::vector<std::string>> fields = std::nullopt) {
    db::with_database(t->database(), [&](db::Connection& c) {
      sync::record_conflict(c, *t.clock, space ? space : "", *sync::find_synced_table(table), id, kept, local, remote,
                            "machine-b", fields);
      // A null space is first stored as an empty text and then turned into NULL. The update goes
      // by record id alone, so it would also clear the space of other conflicts on that record.
      if (!space) c.run("UPDATE sync_conflicts SET space_id = NULL WHERE record_id = ?1", {db::Value(id)});
    });
    // Gives each conflict its own created_at, on which both the newest-first list and the lookup
    // below rely: with two conflicts on n-1 the lookup must return the later one.
    t.clock->advance(std::chrono::seconds(1));
    return *query_text("SELECT id FROM sync_conflicts WHERE record_id = ?1 ORDER BY created_at DESC LIMIT 1",
                       {db::Value(id)});
  }

  // The incoming version of the manual: another name, and the other
  // computer's own person and file location.
  Json remote_document() {
    Json remote = row("kb_documents", "doc-1");
    remote["original_name"] = "Pump manual (theirs)";
    remote["uploaded_by"] = "user-elsewhere";
    remote["file_path"] = "/home/them/.local/share/zelt/documents/pump-v2.pdf";
    // An hour older than the local row, so a restore that copied this time instead of writing the
    // current one would be noticed.
    remote["updated_at"] = "2026-02-01T09:00:00.000Z";
    remote["added_by"] = "Them";
    return remote;
  }

  Json resolve(const std::string& id, const std::string& action) {
    return ok("sync_resolve_conflict", {{"id", id}, {"action", action}});
  }
  std::string resolve_error(const std::string& id, const std::string& action) {
    return error("sync_resolve_conflict", {{"id", id}, {"action", action}});
  }
};

TEST_F(SyncConflictCommandsTest, ListsTheOpenConflictsOfTheSpaceNewestFirst) {
  Json local_node = row("kb_nodes", "n-1");
  Json remote_node = local_node;
  remote_node["title"] = "Remote title";
  remote_node["updated_at"] = "2026-02-01T11:00:00.000Z";
  const auto first = conflict(kPersonal, "kb_nodes", "n-1", sync::KeptSide::Remote, local_node, remote_node);
  // Despite its name this conflict is stored a second after the first, so it leads the list.
  // Having no space, it is listed under the personal one. Its versions hold neither title nor
  // updated_at, which gives the title "record" and null times; the unreadable local_json set below
  // gives the same.
  const auto older = conflict(nullptr, "investigation_links", "c|kb_node|n|evidence", sync::KeptSide::Local,
                              Json{{"investigation_id", "c"}}, Json{{"investigation_id", "c"}});
  const auto team = conflict(kTeam, "kb_nodes", "n-9", sync::KeptSide::Local, Json::object(), Json::object());
  run("UPDATE sync_conflicts SET local_json = 'not json' WHERE id = ?1", {db::Value(older)});
  const auto closed = conflict(kPersonal, "kb_nodes", "n-8", sync::KeptSide::Local, Json::object(), Json::object());
  resolve(closed, "keep");

  Json list = ok("sync_conflicts", {{"org_id", kPersonal}});
  // Of the four conflicts, the team's and the closed one are left out. ASSERT guards the indexing
  // that follows.
  ASSERT_EQ(list.size(), 2u) << list;
  EXPECT_EQ(list[0]["id"], older);
  EXPECT_EQ(dump_compact(list[0]),
            R"({"id":")" + older + R"(","table_name":"investigation_links","record_id":"c|kb_node|n|evidence",)" +
                R"("kept":"local","remote_machine":"machine-b","created_at":")" +
                list[0]["created_at"].get<std::string>() +
                R"(","local_title":"record","remote_title":"record","local_ts":null,"remote_ts":null})");
  EXPECT_EQ(list[1]["id"], first);
  EXPECT_EQ(list[1]["local_title"], "Local title");
  EXPECT_EQ(list[1]["remote_title"], "Remote title");
  // The times are the updated_at of the two stored versions, not the time the conflict was
  // recorded.
  EXPECT_EQ(list[1]["local_ts"], "2026-02-01T10:00:00.000Z");
  EXPECT_EQ(list[1]["remote_ts"], "2026-02-01T11:00:00.000Z");

  Json in_team = ok("sync_conflicts", {{"org_id", kTeam}});
  ASSERT_EQ(in_team.size(), 1u);
  EXPECT_EQ(in_team[0]["id"], team);
  EXPECT_EQ(error("sync_conflicts", {{"org_id", "not-mine"}}), "This space is not one of yours.");
}

TEST_F(SyncConflictCommandsTest, KeepClosesTheConflictAndLeavesTheRecord) {
  const Json before = row("kb_nodes", "n-1");
  Json remote = before;
  remote["title"] = "Remote title";
  const auto id = conflict(kPersonal, "kb_nodes", "n-1", sync::KeptSide::Local, before, remote);
  EXPECT_TRUE(resolve(id, "keep").is_null());
  const auto first = query_text("SELECT resolved_at FROM sync_conflicts WHERE id = ?1", {db::Value(id)});
  EXPECT_EQ(first, now_iso(*t));
  t.clock->advance(std::chrono::seconds(5));
  EXPECT_TRUE(resolve(id, "keep").is_null());  // again: the later decision time stays
  EXPECT_EQ(query_text("SELECT resolved_at FROM sync_conflicts WHERE id = ?1", {db::Value(id)}), now_iso(*t));
  // Strict equality over the whole row includes updated_at, so keep must not touch the record at
  // all.
  EXPECT_TRUE(json_equal_strict(row("kb_nodes", "n-1"), before));
  EXPECT_TRUE(ok("sync_conflicts", {{"org_id", kPersonal}}).empty());
}

TEST_F(SyncConflictCommandsTest, RefusalsBeforeAndAfterTheFirstRead) {
  EXPECT_EQ(resolve_error("no-such-conflict", "keep"), "That decision is no longer open.");
  // The action is checked, with exact letter case, before the id is looked up: the id is unknown
  // here too, yet the answer is about the action.
  EXPECT_EQ(resolve_error("no-such-conflict", "Keep"), "Unknown conflict action");
  EXPECT_EQ(resolve_error("no-such-conflict", "RESTORE"), "Unknown conflict action");
  EXPECT_NE(error("sync_resolve_conflict", {{"id", "x"}}).find("missing field `action`"), std::string::npos);

  const auto team = conflict(kTeam, "kb_nodes", "n-9", sync::KeptSide::Local, Json::object(), Json::object());
  const auto elsewhere = conflict("not-mine", "kb_nodes", "n-7", sync::KeptSide::Local, Json::object(),
                                  Json::object());
  const auto unknown = conflict(kPersonal, "kb_nodes", "n-6", sync::KeptSide::Local, Json::object(), Json::object());
  run("UPDATE sync_conflicts SET table_name = 'gone_table' WHERE id = ?1", {db::Value(unknown)});
  const auto broken = conflict(kPersonal, "kb_nodes", "n-5", sync::KeptSide::Local, Json::object(), Json::object());
  // Valid JSON but not an object, which restore refuses with a JSON error.
  run("UPDATE sync_conflicts SET remote_json = '[1]' WHERE id = ?1", {db::Value(broken)});
  const auto unspaced = conflict(nullptr, "kb_nodes", "n-4", sync::KeptSide::Local, Json::object(), Json::object());

  EXPECT_EQ(resolve_error(elsewhere, "keep"), "This space is not one of yours.");
  EXPECT_EQ(resolve_error(unknown, "restore"), "Unknown table");
  EXPECT_EQ(resolve_error(broken, "restore").rfind("JSON error: ", 0), 0u);
  EXPECT_TRUE(resolve(team, "keep").is_null());
  // A null org_id signs the person out. Both refusals below come from that, even for the team
  // conflict already closed, since keeping a closed conflict again is otherwise accepted.
  ASSERT_TRUE(call("git_sync_set_context", Json{{"org_id", nullptr}}).ok);
  EXPECT_EQ(resolve_error(unspaced, "keep"), "No one is signed in");
  EXPECT_EQ(resolve_error(team, "keep"), "No one is signed in");
}

// The local side was kept, so restore takes the remote version. Its name and added_by are taken
// over, but uploaded_by and file_path belong to this computer and stay, and updated_at becomes the
// time of the decision.
TEST_F(SyncConflictCommandsTest, TakingTheRemoteVersionKeepsThisComputersOwnColumns) {
  const Json local = row("kb_documents", "doc-1");
  const auto id = conflict(kPersonal, "kb_documents", "doc-1", sync::KeptSide::Local, local, remote_document());
  EXPECT_TRUE(resolve(id, "restore").is_null());

  Json now = row("kb_documents", "doc-1");
  EXPECT_EQ(now["original_name"], "Pump manual (theirs)");
  EXPECT_EQ(now["added_by"], "Them");
  EXPECT_EQ(now["uploaded_by"], "user-1");
  EXPECT_EQ(now["file_path"], doc_path());
  EXPECT_EQ(now["updated_at"], now_iso(*t));
  EXPECT_TRUE(query_text("SELECT resolved_at FROM sync_conflicts WHERE id = ?1", {db::Value(id)}).has_value());
}

TEST_F(SyncConflictCommandsTest, TheRemoteVersionOfARecordDeletedSinceNamesOnlyWhatIsHere) {
  const Json local = row("kb_documents", "doc-1");
  const auto id = conflict(kPersonal, "kb_documents", "doc-1", sync::KeptSide::Local, local, remote_document());
  // With the row gone there are no local columns left to keep, so the record is built anew with
  // uploaded_by and file_path filled in for this computer; only the file name pump-v2.pdf survives
  // from the remote path.
  sql("DELETE FROM kb_documents WHERE id = 'doc-1'");
  EXPECT_TRUE(resolve(id, "restore").is_null());

  Json back = row("kb_documents", "doc-1");
  EXPECT_EQ(back["original_name"], "Pump manual (theirs)");
  EXPECT_EQ(back["uploaded_by"], "user-1");  // the person standing for the space here
  // The place its file takes in this data folder when it arrives.
  EXPECT_EQ(back["file_path"], path_text(t.data_dir / "documents" / "pump-v2.pdf"));
}

TEST_F(SyncConflictCommandsTest, RestoringTheLocalVersionAfterTheRemoteOneWon) {
  const Json local = row("kb_nodes", "n-1");
  Json remote = local;
  remote["title"] = "Remote title";
  remote["content"] = "Remote content";
  // The conflict helper only records the dispute, so the remote win is written into the row by
  // hand; otherwise the local title would be there already and the restore would prove nothing.
  sql("UPDATE kb_nodes SET title = 'Remote title', content = 'Remote content' WHERE id = 'n-1'");
  const auto id = conflict(kPersonal, "kb_nodes", "n-1", sync::KeptSide::Remote, local, remote);
  EXPECT_TRUE(resolve(id, "restore").is_null());
  Json now = row("kb_nodes", "n-1");
  EXPECT_EQ(now["title"], "Local title");
  EXPECT_EQ(now["content"], "Local content");
  EXPECT_EQ(now["updated_at"], now_iso(*t));
}

TEST_F(SyncConflictCommandsTest, FieldModeWritesOnlyTheDisputedFields) {
  const Json local = row("kb_nodes", "n-1");
  Json remote = local;
  remote["title"] = "Remote title";
  remote["content"] = "Remote content";
  remote["unknown_here"] = "from a newer schema";
  // Naming fields limits the restore to them: title changes, content stays local although the
  // versions differ, and unknown_here is skipped because the table has no such column.
  const auto id = conflict(kPersonal, "kb_nodes", "n-1", sync::KeptSide::Local, local, remote,
                           std::vector<std::string>{"title", "unknown_here"});
  EXPECT_TRUE(resolve(id, "restore").is_null());
  Json now = row("kb_nodes", "n-1");
  EXPECT_EQ(now["title"], "Remote title");
  EXPECT_EQ(now["content"], "Local content");
  EXPECT_EQ(now["updated_at"], now_iso(*t));

  const auto gone = conflict(kPersonal, "kb_nodes", "n-1", sync::KeptSide::Local, local, remote,
                             std::vector<std::string>{"title"});
  // Unlike the whole-record conflict on the document above, one limited to fields does not bring a
  // deleted record back.
  sql("DELETE FROM kb_nodes WHERE id = 'n-1'");
  const std::string deleted = "Not found: This item was deleted after the conflict; there is nothing to restore.";
  EXPECT_EQ(resolve_error(gone, "restore"), deleted);
  // The refusal still closes the conflict, and asking again gives the same sentence without
  // creating the row.
  EXPECT_TRUE(query_text("SELECT resolved_at FROM sync_conflicts WHERE id = ?1", {db::Value(gone)}).has_value());
  EXPECT_EQ(resolve_error(gone, "restore"), deleted);
  EXPECT_EQ(query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-1'"), 0);
}

}  // namespace
}  // namespace zelt
