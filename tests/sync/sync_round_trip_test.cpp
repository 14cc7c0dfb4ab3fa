#include <gtest/gtest.h>

#include "core/files.h"
#include "sync/two_computers.h"

namespace zelt::sync {
namespace {

using testing_sync::Computer;
using testing_sync::node_row;

// Every row of every table, to see that an import wrote nothing.
std::string database_content(Computer& computer) {
  return db::with_database(computer.t->database(), [](db::Connection& c) {
    std::vector<std::string> tables;
    c.for_each("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", {},
               [&](db::Statement& s) { tables.push_back(s.text(0)); });
    std::string out;
    for (const auto& table : tables) {
      out += table + ":\n";
      c.for_each("SELECT * FROM " + db::quote_identifier(table), {}, [&](db::Statement& s) {
        for (int i = 0; i < s.column_count(); ++i) out += (s.is_null(i) ? "NULL" : "'" + s.text(i) + "'") + ",";
        out += "\n";
      });
    }
    return out;
  });
}

// The same person's personal space on two computers, exchanged through one
// folder (as a repository's working tree would carry it).
TEST(SyncRoundTripTest, TwoComputersExchangeASpaceThroughAFolder) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;
  const auto folder = shared / "tree";
  create_dirs(folder);

  a.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES
      ('n1', 'org-1', 'fact', 'Pump', 'Old', '2026-02-01T10:00:00.000Z'),
      ('n2', 'org-1', 'fact', 'Valve', 'Old', '2026-02-01T10:00:00.000Z');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type, created_at) VALUES
      ('l1', 'n1', 'n2', 'related', '2026-02-01T10:00:00.000Z');
  )sql");
  a.export_to(folder);

  // B receives everything.
  auto first = b.import_from(folder);
  EXPECT_EQ(first.inserted, 3u);
  EXPECT_TRUE(first.changed);
  EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
  EXPECT_EQ(b.query_text("SELECT title FROM kb_nodes WHERE id = 'n1'"), "Pump");
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_links WHERE id = 'l1'"), 1);

  // The same tree again: nothing to do, nothing written.
  const auto before = database_content(b);
  auto again = b.import_from(folder);
  EXPECT_EQ(again.inserted, 0u);
  EXPECT_EQ(again.unchanged, 3u);
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(database_content(b), before);

  // A deletes a node (its link goes with it); B follows.
  a.t.clock->advance(std::chrono::hours(1));
  a.sql("DELETE FROM kb_nodes WHERE id = 'n2';");
  a.export_to(folder);
  auto deletions = b.import_from(folder);
  EXPECT_EQ(deletions.tombstones_applied, 2u);
  EXPECT_TRUE(deletions.changed);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_links"), 0);
  EXPECT_EQ(b.query_int("SELECT carried FROM sync_tombstones WHERE table_name = 'kb_nodes' AND record_id = 'n2'"), 1);
  EXPECT_EQ(b.query_text("SELECT machine_id FROM sync_tombstones WHERE record_id = 'n2'"), "m-a");

  // Both edit n1; B's edit is the later one and stays, A's is kept as the conflict.
  a.sql("UPDATE kb_nodes SET title = 'Pump A', updated_at = '2026-03-02T10:00:00.000Z' WHERE id = 'n1';");
  b.sql("UPDATE kb_nodes SET content = 'New B', updated_at = '2026-03-02T11:00:00.000Z' WHERE id = 'n1';");
  a.t.clock->advance(std::chrono::hours(24));
  b.t.clock->advance(std::chrono::hours(26));
  a.export_to(folder);
  auto both = b.import_from(folder);
  EXPECT_EQ(both.conflicts, 1u);
  EXPECT_EQ(both.kept_local, 1u);
  EXPECT_EQ(b.query_text("SELECT title || '|' || content FROM kb_nodes WHERE id = 'n1'"), "Pump|New B");
  EXPECT_EQ(b.query_int("SELECT count(*) FROM sync_conflicts"), 1);
  EXPECT_EQ(b.query_text("SELECT kept || '|' || remote_machine || '|' || json_extract(local_json, '$.content') || "
                         "'|' || json_extract(remote_json, '$.title') FROM sync_conflicts WHERE record_id = 'n1'"),
            "local|m-a|New B|Pump A");

  // B sends its side back; A takes it, and the two computers agree.
  b.export_to(folder);
  auto back = a.import_from(folder);
  EXPECT_EQ(back.updated, 1u);
  EXPECT_EQ(back.conflicts, 0u);
  EXPECT_EQ(node_row(a, "n1"), node_row(b, "n1"));
  EXPECT_EQ(a.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0);
}

// The same two computers sharing the space by bundle files only: what A made,
// sent and then deleted is gone on B after the next bundle.
TEST(SyncRoundTripTest, ADeletionMadeHereReachesTheOtherComputerThroughBundles) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;

  a.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES
      ('n1', 'org-1', 'fact', 'Pump', 'Old', '2026-02-01T10:00:00.000Z'),
      ('n2', 'org-1', 'fact', 'Valve', 'Old', '2026-02-01T10:00:00.000Z');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type, created_at) VALUES
      ('l1', 'n1', 'n2', 'related', '2026-02-01T10:00:00.000Z');
  )sql");
  a.export_bundle(shared / "first.zip");
  EXPECT_EQ(b.import_bundle(shared / "first.zip").inserted, 3u);

  // A deletes a node (its link goes with it) and sends the next bundle.
  a.t.clock->advance(std::chrono::hours(1));
  a.sql("DELETE FROM kb_nodes WHERE id = 'n2';");
  EXPECT_EQ(a.export_bundle(shared / "second.zip").tombstones, 2u);
  auto deletions = b.import_bundle(shared / "second.zip");
  EXPECT_EQ(deletions.tombstones_applied, 2u);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_links"), 0);
  EXPECT_EQ(b.query_text("SELECT title FROM kb_nodes WHERE id = 'n1'"), "Pump");

  // The git sync's own bookkeeping on A stays as it was: nothing seen, nothing carried.
  EXPECT_EQ(a.query_int("SELECT count(*) FROM sync_seen"), 0);
  EXPECT_EQ(a.query_int("SELECT count(*) FROM sync_tombstones WHERE carried = 1"), 0);

  // B edits what is left and sends it back: the deleted node does not return.
  b.sql("UPDATE kb_nodes SET content = 'New B', updated_at = '2026-03-02T11:00:00.000Z' WHERE id = 'n1';");
  b.export_bundle(shared / "back.zip");
  auto back = a.import_bundle(shared / "back.zip");
  EXPECT_EQ(back.updated, 1u);
  EXPECT_EQ(back.inserted, 0u);
  EXPECT_EQ(a.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0);
  EXPECT_EQ(node_row(a, "n1"), node_row(b, "n1"));
}

// A bundle carries the deletion of a record that came from the other computer,
// and has nothing to say about one that was deleted before it ever left.
TEST(SyncRoundTripTest, BundlesCarryDeletionsOfRecordsThatLeftAComputer) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;

  b.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
        "('from-b', 'org-1', 'fact', 'Seal', '', '2026-02-01T10:00:00.000Z');");
  b.export_bundle(shared / "from-b.zip");
  EXPECT_EQ(a.import_bundle(shared / "from-b.zip").inserted, 1u);

  a.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES
      ('never-left', 'org-1', 'fact', 'Draft', '', '2026-02-02T10:00:00.000Z');
    DELETE FROM kb_nodes WHERE id IN ('never-left', 'from-b');
  )sql");
  auto sent = a.export_bundle(shared / "from-a.zip");
  EXPECT_EQ(sent.tombstones, 1u);
  EXPECT_EQ(sent.records, 0u);

  auto on_b = b.import_bundle(shared / "from-a.zip");
  EXPECT_TRUE(on_b.warnings.empty()) << on_b.warnings.front();
  EXPECT_EQ(on_b.tombstones_applied, 1u);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_nodes"), 0);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'never-left'"), 0);
  // The draft's deletion stays home in later bundles too, which keep carrying the other one.
  EXPECT_EQ(a.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'never-left'"), 1);
  EXPECT_EQ(a.export_bundle(shared / "again.zip").tombstones, 1u);
}

// A bundle in between does not make the git sync forget a local edit it has
// not pushed yet: the next git export still sends it.
TEST(SyncRoundTripTest, ABundleLeavesAnUnpushedEditToTheNextGitExport) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;
  const auto folder = shared / "tree";
  create_dirs(folder);

  a.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
        "('n1', 'org-1', 'fact', 'Pump', 'Old', '2026-02-01T10:00:00.000Z');");
  a.export_to(folder);
  b.import_from(folder);
  ASSERT_EQ(a.query_text("SELECT ts FROM sync_seen WHERE record_id = 'n1'"), "2026-02-01T10:00:00.000Z");

  a.sql("UPDATE kb_nodes SET content = 'Edited on A', updated_at = '2026-03-01T10:00:00.000Z' WHERE id = 'n1';");
  a.export_bundle(shared / "handout.zip");
  EXPECT_EQ(a.query_text("SELECT ts FROM sync_seen WHERE record_id = 'n1'"), "2026-02-01T10:00:00.000Z");

  a.export_to(folder);
  EXPECT_EQ(a.query_text("SELECT ts FROM sync_seen WHERE record_id = 'n1'"), "2026-03-01T10:00:00.000Z");
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.updated, 1u);
  EXPECT_EQ(b.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Edited on A");
}

}  // namespace
}  // namespace zelt::sync
