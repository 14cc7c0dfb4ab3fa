/*
 * Writes restore files into a tree and runs apply_received_restores against a database that
 * already holds two deletions. A restore competes with the tombstone of the same record by time:
 * if it is as late or later, the tombstone goes, otherwise the tombstone stays. Accepted restores
 * are kept in sync_restores either way, with the latest one winning for each record. The other
 * tests cover files that must leave no trace and one that must give a warning.
 */
#include <gtest/gtest.h>

#include "sync/import_tree_fixture.h"
#include "sync/import/received_restores.h"
#include "sync/tree/record_files.h"

namespace zelt::sync {
namespace {

using testing_import::fixed_time;

struct RestoresDb : testing_import::ImportDb {
  RestoresDb() {
    // Both deletions carry the same time, 10:00 on 1 February, which is the mark a restore has to
    // reach.
    sql("INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES "
        "('investigations', 'c-1', '2026-02-01T10:00:00.000Z'), ('kb_nodes', 'n-1', '2026-02-01T10:00:00.000Z');");
  }
  void restore(const std::string& table, const std::string& id, const std::string& at) {
    tree_file(restore_file_path(table, id), write_restore_json({table, id, at, "m-2"}));
  }
  // The report belongs to the caller, while the returned ids come from the import step itself.
  // fixed_time() stands in for the current time, so the check for restores from the future does
  // not depend on the clock.
  std::vector<std::string> apply(ImportReport& report, bool team = false) {
    return run([&](db::Connection& c) {
      return apply_received_restores(c, tree.root(), SpaceScope{"org-1", {}, {}, team}, fixed_time(), report);
    });
  }
};

TEST(ReceivedRestoresTest, ANewerRestoreLiftsTheDeletion) {
  RestoresDb d;
  d.restore("investigations", "c-1", "2026-02-01T10:00:00.000Z");  // a tie goes to the restore
  d.restore("kb_nodes", "n-1", "2026-02-01T11:00:00Z");
  ImportReport report;
  // Both deletions are lifted and counted, but just the id from investigations is returned, not
  // the one from kb_nodes.
  EXPECT_EQ(d.apply(report), std::vector<std::string>{"c-1"});
  EXPECT_EQ(report.restores_applied, 2u);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones"), 0);
  // The inner ORDER BY gives group_concat a steady order. The times are stored as written, with or
  // without milliseconds, and space_id comes from the scope, since the file names no space.
  EXPECT_EQ(d.query_text("SELECT group_concat(record_id || '@' || restored_at || '@' || machine_id || '@' || "
                         "space_id, ' ') FROM (SELECT * FROM sync_restores ORDER BY record_id)"),
            "c-1@2026-02-01T10:00:00.000Z@m-2@org-1 n-1@2026-02-01T11:00:00Z@m-2@org-1");
}

TEST(ReceivedRestoresTest, AnOlderRestoreLeavesTheDeletionButIsKept) {
  RestoresDb d;
  d.restore("kb_nodes", "n-1", "2026-01-01T00:00:00.000Z");
  ImportReport report;
  EXPECT_TRUE(d.apply(report).empty());
  // The counter stands for lifted deletions, not for stored restores, so it stays at 0 although
  // the row below exists.
  EXPECT_EQ(report.restores_applied, 0u);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n-1'"), 1);
  EXPECT_EQ(d.query_text("SELECT restored_at FROM sync_restores"), "2026-01-01T00:00:00.000Z");
}

TEST(ReceivedRestoresTest, AStoredRestoreIsReplacedOnlyByALaterOne) {
  RestoresDb d;
  // machine_id tells which version survived: the file for n-9 is five days older than the stored
  // restore and loses, the one for n-8 is a day newer and wins. Neither record has a tombstone, so
  // a restore is stored without one too.
  d.sql("INSERT INTO sync_restores (table_name, record_id, restored_at, machine_id) VALUES "
        "('kb_nodes', 'n-9', '2026-01-10T00:00:00.000Z', 'm-1'), ('kb_nodes', 'n-8', '2026-01-10T00:00:00.000Z', "
        "'m-1');");
  d.restore("kb_nodes", "n-9", "2026-01-05T00:00:00.000Z");
  d.restore("kb_nodes", "n-8", "2026-01-11T00:00:00.000Z");
  ImportReport report;
  d.apply(report);
  EXPECT_EQ(d.query_text("SELECT machine_id FROM sync_restores WHERE record_id = 'n-9'"), "m-1");
  EXPECT_EQ(d.query_text("SELECT machine_id FROM sync_restores WHERE record_id = 'n-8'"), "m-2");
}

TEST(ReceivedRestoresTest, RestoresPassedOverWithoutAWord) {
  RestoresDb d;
  d.restore("kb_nodes", "n-1", "2026-03-01T10:00:00.000Z");  // an hour ahead of now
  d.restore("investigations", "c-1", "soon");
  d.restore("users", "user-1", "2026-02-02T00:00:00.000Z");
  d.restore("kb_nodes", "a|b", "2026-02-02T00:00:00.000Z");
  d.restore("chat_sessions", "s-1", "2026-02-02T00:00:00.000Z");
  d.tree_file("restored/kb_nodes/notes.txt", "x");
  ImportReport report;
  EXPECT_TRUE(d.apply(report, true).empty());
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_restores"), 0);
  // The first two files name the records with tombstones, so a count of 2 shows that neither a
  // future time nor an unreadable one lifts a deletion.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones"), 2);
}

TEST(ReceivedRestoresTest, ARestoreOfARowOfAnotherSpaceIsPassedOver) {
  RestoresDb d;
  d.sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('team-a', 'A', 'team-a', 'team');"
        "INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-a', 'team-a', 'fact', 'A', '');");
  d.restore("kb_nodes", "n-a", "2026-02-02T00:00:00.000Z");
  ImportReport report;
  // Calls the import step directly because apply() passes a scope with empty lists, and this case
  // needs team-a listed as another space.
  d.run([&](db::Connection& c) {
    apply_received_restores(c, d.tree.root(), SpaceScope{"org-1", {"team-a"}, {}, false}, fixed_time(), report);
  });
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_restores"), 0);
}

TEST(ReceivedRestoresTest, AnUnreadableRestoreIsAWarning) {
  RestoresDb d;
  // The file is valid JSON but lacks its time. That gives a warning and does not stop the import.
  d.tree_file("restored/kb_nodes/x.json", "{\"table\": \"kb_nodes\", \"id\": \"x\"}");
  ImportReport report;
  d.apply(report);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_TRUE(report.warnings[0].starts_with("Unreadable restore restored/kb_nodes/x.json: missing field `restored_at`"))
      << report.warnings[0];
}

}  // namespace
}  // namespace zelt::sync
