/*
 * Deletes records with plain SQL, then lists and restores them through the deleted_list and
 * deleted_restore commands, checking both the answers and the tables behind them. A deletion
 * leaves the old row in deleted_records and a mark in sync_tombstones; a restore puts the row
 * back, clears both, and adds a mark to sync_restores if the deletion may already be known
 * elsewhere. Exports into temporary folders show what other computers would receive. The last test
 * stands apart and checks how long a caller waits for the sync lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "commands/signed_in_fixture.h"
#include "core/files.h"
#include "git_sync/git_config.h"
#include "sync/space/database_runner.h"
#include "sync/export/export_context.h"
#include "sync/tree/folder_target.h"
#include "sync/space/machine_identity.h"
#include "sync/tree/record_files.h"
#include "sync/export/space_export.h"
#include "sync/space/sync_lock.h"
#include "sync/tree/tree_readers.h"

namespace zelt {
namespace {

using testing::kPersonal;
using testing::kTeam;

struct DeletedRecordCommandsTest : testing::SignedInFixture {
  // Holds the export folders, apart from the data directory of the core under test.
  testing::TempDir trees;

  void add_manual(const std::string& id, const std::string& space, const std::string& name = "Pump manual") {
    run("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by) "
        "VALUES (?1, ?2, 'pump.pdf', ?3, 'application/pdf', 'pump.pdf', 10, 'user-1')",
        {db::Value(id), db::Value(space), db::Value(name)});
  }
  // The id doubles as the title, which is why restoring k-4 answers with the title "k-4". Without
  // a manual the node stands alone and is not deleted along with one.
  void add_node(const std::string& id, const std::string& space, std::optional<std::string> manual) {
    run("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content) VALUES (?1, ?2, ?3, 'fact', ?1, "
        "'')",
        {db::Value(id), db::Value(space), db::Value(manual)});
  }
  void add_link(const std::string& id, const std::string& from, const std::string& to) {
    run("INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES (?1, ?2, ?3, 'related')",
        {db::Value(id), db::Value(from), db::Value(to)});
  }
  // The case belongs to the personal space, whose id is org-1. A parent must be added before its
  // sub-case.
  void add_case(const std::string& id, const std::string& title, std::optional<std::string> parent = std::nullopt) {
    run("INSERT INTO investigations (id, org_id, title, created_by, parent_id) VALUES (?1, 'org-1', ?2, 'user-1', "
        "?3)",
        {db::Value(id), db::Value(title), db::Value(parent)});
  }
  // A manual with three pieces of knowledge and two links between them.
  void add_manual_with_knowledge() {
    add_manual("doc-1", kPersonal);
    for (const char* node : {"k-1", "k-2", "k-3"}) add_node(node, kPersonal, "doc-1");
    add_link("l-1", "k-1", "k-2");
    add_link("l-2", "k-2", "k-3");
  }

  // A query that yields no value gives -1, which no count can equal, so it cannot pass for a real
  // zero.
  std::int64_t count(const std::string& sql) { return query_int(sql).value_or(-1); }

  // One export of the personal space into the folder, as the git sync makes it.
  sync::ExportReport export_into(const std::filesystem::path& folder) {
    create_dirs(folder);
    sync::ExportContext context;
    context.repository_folder = folder;
    context.space_id = kPersonal;
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.machine = sync::load_machine_identity(*t, t.data_dir);
    context.track_removals = true;
    context.clock = t.clock.get();
    sync::FolderTarget target(folder);
    sync::DatabaseRunner runner(t->database());
    return sync::export_space(runner, target, context);
  }

  Json list(const char* space = kPersonal) { return ok("deleted_list", {{"org_id", space}}); }
  Json restore(const std::string& table, const std::string& id, const char* space = kPersonal) {
    return ok("deleted_restore", {{"org_id", space}, {"table", table}, {"id", id}});
  }
  // Expects the command to fail and returns its message, where restore expects it to succeed.
  std::string restore_error(const std::string& table, const std::string& id, const char* space = kPersonal) {
    return error("deleted_restore", {{"org_id", space}, {"table", table}, {"id", id}});
  }
};

bool contains(const std::vector<std::string>& files, const std::string& path) {
  return std::find(files.begin(), files.end(), path) != files.end();
}

TEST_F(DeletedRecordCommandsTest, AManualComesBackWholeAndTheNextExportSendsTheRestore) {
  add_manual_with_knowledge();
  const auto repo = trees / "repo";
  export_into(repo);
  sql("DELETE FROM kb_documents WHERE id = 'doc-1'");
  // This export has to come before the restore. It marks the deletion as carried, and only then
  // does the restore have to write marks of its own for other computers. The six tombstones are
  // the manual, its three nodes and its two links.
  EXPECT_EQ(export_into(repo).tombstones, 6u);  // the deletion leaves this computer
  ASSERT_TRUE(contains(sync::list_files_under(repo, ""), "tombstones/kb_documents/doc-1.json"));

  Json listed = list();
  ASSERT_EQ(listed.size(), 1u) << listed;  // knowledge and links come back with their manual
  EXPECT_EQ(listed[0]["table"], "kb_documents");
  EXPECT_EQ(listed[0]["id"], "doc-1");
  EXPECT_EQ(listed[0]["kind"], "manual");
  EXPECT_EQ(listed[0]["title"], "Pump manual");
  // The deletion was made on this computer, so no other machine is named.
  EXPECT_TRUE(listed[0]["machine_id"].is_null());

  // Counted beforehand because earlier steps may have sent this event too; the restore must add
  // exactly one.
  const auto events_before = t.events->events_named("sync-status").size();
  Json back = restore("kb_documents", "doc-1");
  EXPECT_EQ(dump_compact(back), R"({"title":"Pump manual","rows":6,"left_out":0,"first_in_space":false})");
  auto events = t.events->events_named("sync-status");
  ASSERT_EQ(events.size(), events_before + 1);
  EXPECT_EQ(events.back().payload["changed"], true);

  EXPECT_EQ(count("SELECT count(*) FROM kb_nodes WHERE document_id = 'doc-1'"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM kb_links"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM deleted_records"), 0);
  // The tombstones go away although they were already exported. In their place each of the six
  // rows gets a restore mark under this machine's id, which is what tells other computers to take
  // the record back.
  EXPECT_EQ(count("SELECT count(*) FROM sync_tombstones"), 0);
  const auto machine = sync::load_machine_identity(*t, t.data_dir).id;
  EXPECT_EQ(count("SELECT count(*) FROM sync_restores WHERE space_id = 'org-1' AND machine_id = '" + machine + "'"),
            6);
  // The restore is later than the deletion, and the record is newer than both.
  EXPECT_EQ(count("SELECT count(*) FROM sync_restores r JOIN kb_documents d ON d.id = r.record_id WHERE "
                  "r.restored_at > '2000' AND d.updated_at = r.restored_at"),
            1);

  // A new tree gets the records and their restores, and no deletion.
  const auto fresh = trees / "fresh";
  auto report = export_into(fresh);
  EXPECT_EQ(report.tombstones, 0u);
  auto files = sync::list_files_under(fresh, "");
  for (const char* path : {"records/kb_documents/doc-1.json", "restored/kb_documents/doc-1.json",
                           "restored/kb_nodes/k-2.json", "restored/kb_links/l-1.json", "records/kb_links/l-2.json"})
    EXPECT_TRUE(contains(files, path)) << path;
  EXPECT_FALSE(std::any_of(files.begin(), files.end(),
                           [](const std::string& f) { return f.rfind("tombstones/", 0) == 0; }));
  auto mark = sync::parse_restore_json(read_file_or_throw(fresh / "restored/kb_documents/doc-1.json"));
  EXPECT_EQ(mark.machine, machine);

  // The tree that carried the deletion gets the restores, and the deletion is
  // not sent again.
  EXPECT_EQ(export_into(repo).tombstones, 0u);
  EXPECT_TRUE(contains(sync::list_files_under(repo, ""), "restored/kb_documents/doc-1.json"));
  EXPECT_TRUE(contains(sync::list_files_under(repo, ""), "records/kb_nodes/k-1.json"));

  EXPECT_TRUE(list().empty());
  // The restore used up the kept rows, so a second attempt gets the same answer as a record whose
  // time has run out.
  EXPECT_EQ(restore_error("kb_documents", "doc-1"), "That is no longer kept: deleted things are kept for 60 days.");
}

TEST_F(DeletedRecordCommandsTest, ADeletionThatNeverLeftIsSimplyUndone) {
  // The sub-case has a blank title and a link of its own. Deleting both cases gives three kept
  // rows: two cases and one link.
  add_case("case-1", "Pump noise");
  add_case("case-2", "   ", "case-1");
  run("INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role) VALUES ('case-2', "
      "'kb_node', 'x', 'evidence')",
      {});
  // Two separate deletions, child first. They still list as one entry because they happen close
  // together and the child names its parent.
  sql("DELETE FROM investigations WHERE id = 'case-2'; DELETE FROM investigations WHERE id = 'case-1';");

  Json listed = list();
  ASSERT_EQ(listed.size(), 1u) << listed;  // the sub-case comes back with its parent
  EXPECT_EQ(listed[0]["kind"], "case");
  EXPECT_EQ(listed[0]["title"], "Pump noise");

  EXPECT_EQ(dump_compact(restore("investigations", "case-1")),
            R"({"title":"Pump noise","rows":3,"left_out":0,"first_in_space":false})");
  EXPECT_EQ(count("SELECT count(*) FROM investigations WHERE id = 'case-2' AND parent_id = 'case-1'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM investigation_links"), 1);
  // No export ran in between, so no other computer can know of the deletion. Dropping the
  // tombstones is enough, and no restore mark is written.
  EXPECT_EQ(count("SELECT count(*) FROM sync_tombstones"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM sync_restores"), 0);
  EXPECT_EQ(restore_error("investigations", "case-1"),
            "That is no longer kept: deleted things are kept for 60 days.");
}

TEST_F(DeletedRecordCommandsTest, KnowledgeOfAManualStillDeletedCannotComeBackAlone) {
  add_manual_with_knowledge();
  sql("DELETE FROM kb_documents WHERE id = 'doc-1'");
  EXPECT_EQ(restore_error("kb_nodes", "k-1"), "That cannot come back now: what it belongs to is gone.");
  // The refusal must leave everything as it was: all six rows still kept and no node back in its
  // table.
  EXPECT_EQ(count("SELECT count(*) FROM deleted_records"), 6);
  EXPECT_EQ(count("SELECT count(*) FROM kb_nodes"), 0);
  // Links are refused by kind, whatever the state of their ends; they return only along with a
  // record that can be restored.
  EXPECT_EQ(restore_error("kb_links", "l-1"), "That cannot be brought back.");
  // The record exists but belongs to the personal space. Asked for through the team space it is
  // answered as if it were not kept.
  EXPECT_EQ(restore_error("kb_documents", "doc-1", kTeam),
            "That is no longer kept: deleted things are kept for 60 days.");

  // A link to knowledge that stays deleted stays out with it.
  add_node("k-4", kPersonal, std::nullopt);
  add_node("k-5", kPersonal, std::nullopt);
  add_link("l-3", "k-4", "k-5");
  // Deleting k-5 takes the link l-3 with it, and k-4 follows separately. Restoring k-4 then finds
  // l-3 but not its other end, so one row returns and one is left out.
  sql("DELETE FROM kb_nodes WHERE id = 'k-5'");
  sql("DELETE FROM kb_nodes WHERE id = 'k-4'");
  EXPECT_EQ(dump_compact(restore("kb_nodes", "k-4")),
            R"({"title":"k-4","rows":1,"left_out":1,"first_in_space":false})");
  // The link that was left out remains among the kept rows and is not thrown away.
  EXPECT_EQ(count("SELECT count(*) FROM deleted_records WHERE record_id = 'l-3'"), 1);
  EXPECT_EQ(restore_error("kb_nodes", "k-4"), "That is no longer kept: deleted things are kept for 60 days.");
}

TEST_F(DeletedRecordCommandsTest, WhatTheRecordNamesIsCheckedAgainstWhatIsHereNow) {
  add_case("case-1", "Pump noise");
  run("INSERT INTO chat_sessions (id, user_id, org_id, investigation_id) VALUES ('chat-1', 'user-1', 'org-1', "
      "'case-1')",
      {});
  add_node("k-parent", kPersonal, std::nullopt);
  add_node("k-child", kPersonal, std::nullopt);
  // The child is deleted while its row still names k-parent, so the kept copy carries a reference
  // that no longer holds at restore time. k-gone never existed at all, which covers the other way
  // a reference can lead nowhere.
  sql("UPDATE kb_nodes SET parent_id = 'k-parent', merged_into = 'k-gone' WHERE id = 'k-child';"
      "DELETE FROM kb_nodes WHERE id = 'k-child'; DELETE FROM kb_nodes WHERE id = 'k-parent';"
      "DELETE FROM investigations WHERE id = 'case-1';");
  // Deleting the case does not delete its chat but unbinds it. The former binding is kept in
  // deleted_case_chats, from where the restore takes it back and then removes it.
  EXPECT_EQ(count("SELECT count(*) FROM chat_sessions WHERE investigation_id IS NULL"), 1);

  // Its chats are bound to the case again.
  EXPECT_EQ(restore("investigations", "case-1")["rows"], 1);
  EXPECT_EQ(query_text("SELECT investigation_id FROM chat_sessions WHERE id = 'chat-1'"), "case-1");
  EXPECT_EQ(count("SELECT count(*) FROM deleted_case_chats"), 0);

  // References to knowledge that is still deleted or gone are let go of.
  EXPECT_EQ(restore("kb_nodes", "k-child")["rows"], 1);
  EXPECT_EQ(count("SELECT count(*) FROM kb_nodes WHERE id = 'k-child' AND parent_id IS NULL AND merged_into IS NULL"),
            1);

  // A record made again under its id is not listed and cannot come back over itself.
  add_node("k-parent", kPersonal, std::nullopt);
  // The old k-parent is still among the kept rows, but a live record now has its id. Listing it
  // would offer a restore that could only overwrite the new one.
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(restore_error("kb_nodes", "k-parent"), "It is back already.");
}

TEST_F(DeletedRecordCommandsTest, ADeletionDatedFarAheadWaitsForItsTime) {
  add_manual("doc-1", kPersonal);
  // Setting carried by hand stands in for an export. A carried deletion needs a restore mark later
  // than itself, and a mark made now could not be later than 2099, so the restore is refused.
  sql("DELETE FROM kb_documents;"
      "UPDATE sync_tombstones SET deleted_at = '2099-01-01T00:00:00.000Z', carried = 1;");
  EXPECT_EQ(restore_error("kb_documents", "doc-1"),
            "That was deleted at a time more than a day ahead of this computer's clock (one of the two computers' "
            "clocks is wrong), so it cannot come back until that time has passed.");
  // All three tables are unchanged by the refusal, so the same restore can be tried again later.
  EXPECT_EQ(count("SELECT count(*) FROM kb_documents"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM sync_tombstones"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM deleted_records"), 1);
  // Never carried, the deletion is simply undone whatever its date.
  sql("UPDATE sync_tombstones SET carried = 0");
  EXPECT_EQ(restore("kb_documents", "doc-1")["rows"], 1);
  EXPECT_EQ(count("SELECT count(*) FROM sync_restores"), 0);
}

TEST_F(DeletedRecordCommandsTest, ListingRules) {
  add_case("case-1", "Parent");
  add_case("case-2", "", "case-1");
  // The times are set 121 seconds apart, just enough for the sub-case to count as a deletion of
  // its own instead of part of its parent's.
  sql("DELETE FROM investigations WHERE id IN ('case-1', 'case-2');"
      "UPDATE deleted_records SET deleted_at = '2026-02-01T10:02:01.000Z' WHERE record_id = 'case-2';"
      "UPDATE deleted_records SET deleted_at = '2026-02-01T10:00:00.000Z' WHERE record_id = 'case-1';");
  add_manual("doc-2", kPersonal, " ");
  add_manual("doc-3", kTeam, "Team manual");
  // The kept row of doc-2 loses its space in the org_id column, yet it must still list under the
  // personal space, since the saved row itself names it.
  sql("DELETE FROM kb_documents;"
      "UPDATE deleted_records SET org_id = NULL WHERE record_id = 'doc-2';");
  // Neither row may show up or break the listing: case-x names no space in its column or its JSON,
  // and the JSON of doc-x cannot be parsed.
  sql("INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES "
      "('investigations', 'case-x', NULL, '{\"title\":\"Nowhere\"}'), ('kb_documents', 'doc-x', 'org-1', 'oops')");

  // The newest deletion comes first: doc-2 was deleted during the test, case-2 at 10:02:01 and
  // case-1 at 10:00:00. A blank title falls back to the file name for a manual and to "A case" for
  // a case.
  Json mine = list();
  std::vector<std::string> seen;
  for (const auto& entry : mine)
    seen.push_back(entry["id"].get<std::string>() + "=" + entry["title"].get<std::string>());
  // 121 s apart, the sub-case lists by itself.
  EXPECT_EQ(seen, (std::vector<std::string>{"doc-2=pump.pdf", "case-2=A case", "case-1=Parent"}));
  Json team = list(kTeam);
  ASSERT_EQ(team.size(), 1u);
  EXPECT_EQ(team[0]["title"], "Team manual");
  EXPECT_EQ(error("deleted_list", {{"org_id", "not-mine"}}), "This space is not one of yours.");
}

TEST_F(DeletedRecordCommandsTest, TheFirstRestoreInAConnectedTeamSpace) {
  git_sync::GitConfig config;
  config.remote = "https://github.com/us/team.git";
  config.transport = "https";
  config.branch = "main";
  config.connected_at = "2026-01-01T00:00:00.000Z";
  config.host_kind = "github";
  // Saving this config in the space's sync folder is what makes the team space count as connected;
  // no server is contacted.
  git_sync::save_git_config(t.data_dir / "sync/spaces" / kTeam, config);
  add_manual("doc-a", kTeam, "A");
  add_manual("doc-b", kTeam, "B");
  sql("DELETE FROM kb_documents");
  // Deletions a sync brought: no tombstone here.
  sql("DELETE FROM sync_tombstones");

  // first_in_space is true once, for the first restore in the connected space, and false from the
  // second on. The restore in the personal space, which has no such config, answered false at
  // once.
  EXPECT_EQ(restore("kb_documents", "doc-a", kTeam)["first_in_space"], true);
  // Without a tombstone here the deletion must have come from elsewhere, so a restore mark is
  // written just as for a carried one.
  EXPECT_EQ(count("SELECT count(*) FROM sync_restores WHERE space_id = '" + std::string(kTeam) + "'"), 1);
  EXPECT_EQ(restore("kb_documents", "doc-b", kTeam)["first_in_space"], false);
}

TEST(WaitForSyncLockTest, WaitsForTheRunningSyncAndGivesUpAtTheLimit) {
  testing::TestCore t;
  auto held = sync::try_begin_sync(*t);
  try {
    // With a limit of zero the held lock is reported at once, without a pause on the test clock.
    sync::wait_for_sync_lock(*t, std::chrono::milliseconds(0));
    ADD_FAILURE() << "the lock was held";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "A sync is already running");
  }
  // Released while the waiter pauses between tries; its next try takes it.
  std::thread release([&t, moved = std::move(held)]() mutable {
    // Order matters here. The main thread must already be pausing on the test clock, then the lock
    // is let go, and only then does time move on. Advancing first would wake the waiter while the
    // lock was still held.
    ASSERT_TRUE(t.clock->wait_until_waiting());
    { auto gone = std::move(moved); }
    t.clock->advance(std::chrono::milliseconds(500));
  });
  // The ten seconds are measured on the test clock, which moves only when advanced, so one step of
  // 500 ms leaves the limit far away.
  auto lock = sync::wait_for_sync_lock(*t, std::chrono::seconds(10));
  // The thread uses t by reference and must finish before t goes; destroying a thread that is
  // still joinable would end the program.
  release.join();
}

}  // namespace
}  // namespace zelt
