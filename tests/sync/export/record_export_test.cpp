/*
 * Checks how a space's rows become record files, tombstones, restores and moves in a repository
 * folder or a zip bundle. Most tests fill the fixture's database through SQL, run the export and
 * compare the tree, the report and the sync_* tables; two call a single stage of the export
 * directly to reach its ExportState. The state shared between runs is the point of many tests:
 * what is already in the tree and in sync_seen or sync_tombstones decides what the next run
 * writes, keeps or removes.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/json_node.h"
#include "support/build_paths.h"
#include "sync/export/export_finish.h"
#include "sync/export/record_export.h"
#include "sync/tree/record_files.h"
#include "sync/tree/zip_target.h"
#include "sync/export_fixture.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {
namespace {

using testing_export::ExportFixture;

// The names are padded to two digits (f00.md, f01.md), so they sort in the order they are made.
void put_workspace_files(ExportFixture& f, int count) {
  const auto ws = f.t.data_dir / "workspace" / "org-1";
  create_dirs(ws);
  for (int i = 0; i < count; ++i) write_file_atomic(ws / fmt::format("f{:02}.md", i), "x");
}

// Reads from the source directory, not the build directory, so an edited golden file counts
// without being copied.
std::string golden(const std::string& rel) {
  return read_file_or_throw(std::filesystem::path(zelt::testing::source_dir()) / "tests/fixtures/space_export" / rel);
}

// One case and one link make two records in two tables. The link has no id column of its own here:
// its file name joins its four values, inv-1_equipment_eq-1_cause.
constexpr const char* kCase = R"sql(
  INSERT INTO investigations (id, org_id, title, created_by, created_at, updated_at)
    VALUES ('inv-1', 'org-1', 'Pump trips', 'user-1', '2026-02-01T10:00:00.000Z', '2026-02-01T10:00:00.000Z');
  INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role)
    VALUES ('inv-1', 'equipment', 'eq-1', 'cause');
)sql";

TEST(RecordExportTest, TreeHasTheGoldenLayout) {
  ExportFixture f;
  f.sql(kCase);
  // One row for each kind of trace a space can send. The tombstone is already carried for org-1,
  // so it travels although n-gone was never a row here; the moves leave org-1, one for a machine
  // and one for a node.
  f.sql(R"sql(
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at, machine_id, carried, space_id)
      VALUES ('kb_nodes', 'n-gone', '2026-02-20T08:00:00.000Z', NULL, 1, 'org-1');
    INSERT INTO sync_restores (table_name, record_id, restored_at, machine_id, space_id)
      VALUES ('kb_nodes', 'n-back', '2026-02-21T08:00:00.000Z', NULL, 'org-1');
    INSERT INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, moved_at, machine_id)
      VALUES ('machine', 'etch-01', 'org-1', 'team-7', 'Etch team', 'owner', '2026-02-22T08:00:00.000Z', 'm-1'),
             ('kb_nodes', 'n-moved', 'org-1', 'team-7', 'Etch team', 'owner', '2026-02-22T08:00:00.000Z', NULL);
  )sql");
  // An older export left the moved and the deleted records' files behind.
  f.target.write_file("records/kb_nodes/n-moved.json", "{}");
  f.target.write_file("records/kb_nodes/n-gone.json", "{}");

  auto report = f.run();

  const std::vector<std::string> expected_tree = {
      "README.md",
      "machines/m-1.json",
      "manifest.json",
      "moved/kb_nodes/n-moved.json",
      "moved/machine/etch-01.json",
      "records/investigation_links/inv-1_equipment_eq-1_cause.json",
      "records/investigations/inv-1.json",
      "restored/kb_nodes/n-back.json",
      "tombstones/kb_nodes/n-gone.json",
  };
  // The match is exact, so it also proves that the two planted record files are gone.
  EXPECT_EQ(f.tree(), expected_tree);
  for (const auto& rel : expected_tree) {
    if (rel == "records/investigations/inv-1.json") continue;  // its columns follow the schema
    EXPECT_EQ(f.file(rel), golden(rel)) << rel;
  }
  auto record = parse_record_json(f.file("records/investigations/inv-1.json"));
  EXPECT_EQ(record.ts, "2026-02-01T10:00:00.000Z");
  EXPECT_EQ(record.machine, "m-1");
  EXPECT_EQ(record.row["title"], "Pump trips");

  EXPECT_EQ(report.records, 2u);
  // Every exported table gets an entry, even with nothing in it, as the zero for kb_nodes shows.
  EXPECT_EQ(report.per_table.size(), 21u);
  EXPECT_EQ(report.per_table.at("investigations"), 1u);
  EXPECT_EQ(report.per_table.at("kb_nodes"), 0u);
  EXPECT_EQ(report.tombstones, 1u);
  EXPECT_EQ(report.moves, 2u);
  EXPECT_EQ(report.exported_at, "2026-03-01T09:00:00.000Z");
  // The report's byte count covers the files inside folders except machines/. README.md and
  // manifest.json have no slash in their path and drop out of this sum.
  std::uint64_t bytes = 0;
  for (const auto& rel : expected_tree)
    if (!rel.starts_with("machines/") && rel.find('/') != std::string::npos) bytes += f.file(rel).size();
  EXPECT_EQ(report.bytes, bytes);

  // The bookkeeping: records seen (a case link has no stamp), the deletion carried.
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen WHERE table_name = 'investigations' AND record_id = 'inv-1' "
                        "AND ts = '2026-02-01T10:00:00.000Z' AND space_id = 'org-1'"),
            1);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen"), 1);
  EXPECT_EQ(f.query_int("SELECT carried FROM sync_tombstones WHERE record_id = 'n-gone'"), 1);
}

TEST(RecordExportTest, UnchangedSecondExportWritesNoFile) {
  ExportFixture f;
  f.sql(kCase);
  f.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'A', 'x')");
  auto first = f.run();
  auto before = f.snapshot();
  auto second = f.run();
  // Holds because the clock stands still between the two runs; a later time would change the dated
  // files, as the last part of this test shows.
  EXPECT_EQ(f.snapshot(), before);
  // The record count tells how many records the space holds, while bytes tells what was written.
  // So the second run reports 3 records and 0 bytes.
  EXPECT_EQ(second.records, first.records);
  EXPECT_EQ(second.records, 3u);
  EXPECT_EQ(second.bytes, 0u);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen"), 2);

  // A later export writes only what dates it: the manifest and the machine file.
  f.t.clock->advance(std::chrono::minutes(5));
  f.run();
  auto after = f.snapshot();
  // before.at() throws for a path the first export did not have, so an extra file fails the test
  // as well as an altered one.
  std::set<std::string> changed;
  for (const auto& [rel, stamp] : after)
    if (before.at(rel) != stamp) changed.insert(rel);
  EXPECT_EQ(changed, (std::set<std::string>{"machines/m-1.json", "manifest.json"}));
}

TEST(RecordExportTest, DeletionTurnsRecordIntoTombstone) {
  ExportFixture f;
  f.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'A', 'x')");
  f.run();
  ASSERT_TRUE(f.has("records/kb_nodes/n-1.json"));

  // The test deletes the row and writes no tombstone itself; the one checked below comes out of
  // the deletion and the export.
  f.sql("DELETE FROM kb_nodes WHERE id = 'n-1'");
  auto report = f.run();
  EXPECT_FALSE(f.has("records/kb_nodes/n-1.json"));
  auto tombstone = parse_tombstone_json(f.file("tombstones/kb_nodes/n-1.json"));
  EXPECT_EQ(tombstone.machine, "m-1");
  EXPECT_EQ(report.tombstones, 1u);
  EXPECT_EQ(report.per_table.at("kb_nodes"), 0u);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n-1' AND carried = 1 "
                        "AND space_id = 'org-1'"),
            1);
  // The stamp goes with the record: sync_seen lists what this computer has, and the deletion now
  // lives in sync_tombstones.
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen WHERE record_id = 'n-1'"), 0);

  // Carried once, the deletion keeps travelling.
  EXPECT_EQ(f.run().tombstones, 1u);
}

TEST(RecordExportTest, RecreatedRecordDropsItsOldTombstone) {
  ExportFixture f;
  const std::string insert =
      "INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'A', 'x')";
  f.sql(insert);
  f.run();
  f.sql("DELETE FROM kb_nodes WHERE id = 'n-1'");
  f.run();
  ASSERT_TRUE(f.has("tombstones/kb_nodes/n-1.json"));

  f.sql(insert);  // made again under the same id
  auto report = f.run();
  EXPECT_TRUE(f.has("records/kb_nodes/n-1.json"));
  // Record and tombstone must not stand side by side, or the tree would say both that n-1 exists
  // and that it is deleted. The row in sync_tombstones goes too.
  EXPECT_FALSE(f.has("tombstones/kb_nodes/n-1.json"));
  EXPECT_EQ(report.tombstones, 0u);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_tombstones"), 0);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen WHERE record_id = 'n-1'"), 1);
}

// The state names a tombstone dated "old" that the export found outdated, but by the time it
// finishes the row is dated "new". The finishing step has to match the date as well as the id;
// matching the id alone would lose the newer deletion.
TEST(RecordExportTest, DeletionMadeAgainDuringAnExportStays) {
  ExportFixture f;
  f.sql("INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES ('kb_nodes', 'n-1', 'new')");
  db::with_database(f.t->database(), [&](db::Connection& conn) {
    ExportState state;
    state.stale_tombstones.push_back({"kb_nodes", "n-1", "old"});
    finish_space_export(conn, f.target, f.context, state);
  });
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_tombstones"), 1);
}

TEST(RecordExportTest, WhichTombstonesTravel) {
  ExportFixture f;
  // Four deletions with different claims to travel. never-synced has left no trace in the
  // repository, in-repository still has a record file there, not_synced belongs to a table outside
  // the export, and other-space was carried for team-9. One of the four is expected to go.
  f.sql(R"sql(
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES
      ('kb_nodes', 'never-synced', '2026-02-01T00:00:00.000Z'),
      ('kb_nodes', 'in-repository', '2026-02-01T00:00:00.000Z'),
      ('not_synced', 'x', '2026-02-01T00:00:00.000Z');
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at, machine_id, carried, space_id) VALUES
      ('kb_nodes', 'other-space', '2026-02-01T00:00:00.000Z', 'm-9', 1, 'team-9');
  )sql");
  f.target.write_file("records/kb_nodes/in-repository.json", "{}");
  auto report = f.run();
  EXPECT_EQ(report.tombstones, 1u);
  EXPECT_TRUE(f.has("tombstones/kb_nodes/in-repository.json"));
  EXPECT_FALSE(f.has("tombstones/kb_nodes/never-synced.json"));
  // The deletion replaces the record file that gave it the right to travel.
  EXPECT_FALSE(f.has("records/kb_nodes/in-repository.json"));

  // A bundle knows no repository folder: the same deletion stays home. What
  // a bundle of this space sent before travels; what one of another space sent does not.
  ExportFixture g;
  g.sql(R"sql(
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES
      ('kb_nodes', 'in-repository', 'x'),
      ('kb_nodes', 'bundled-here', 'x'),
      ('kb_nodes', 'bundled-elsewhere', 'x');
    INSERT INTO sync_bundle_sent (table_name, record_id, space_id) VALUES
      ('kb_nodes', 'bundled-here', 'org-1'),
      ('kb_nodes', 'bundled-elsewhere', 'team-9');
  )sql");
  g.target.write_file("records/kb_nodes/in-repository.json", "{}");
  // Clearing the folder is what makes this run count as a bundle; the target is still the same
  // folder, which lets the test look at the result with has().
  g.context.repository_folder.reset();
  EXPECT_EQ(g.run().tombstones, 1u);
  EXPECT_TRUE(g.has("tombstones/kb_nodes/bundled-here.json"));
  EXPECT_FALSE(g.has("tombstones/kb_nodes/bundled-elsewhere.json"));
}

TEST(RecordExportTest, FreshStartWritesNoDeletionsOrRestoresAndNoBookkeeping) {
  ExportFixture f;
  f.sql(kCase);
  // The tombstone and the restore are of the kind that travels in an ordinary export, so their
  // absence below is due to the fresh start.
  f.sql(R"sql(
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at, carried, space_id)
      VALUES ('kb_nodes', 'n-gone', '2026-02-20T08:00:00.000Z', 1, 'org-1');
    INSERT INTO sync_restores VALUES ('kb_nodes', 'n-back', '2026-02-21T08:00:00.000Z', NULL, 'org-1');
    INSERT INTO sync_moves (table_name, record_id, from_space, to_space, moved_at)
      VALUES ('machine', 'etch-01', 'org-1', 'team-7', '2026-02-22T08:00:00.000Z');
  )sql");
  f.context.fresh_start = true;
  f.context.track_removals = false;
  f.context.repository_folder.reset();
  auto report = f.run();
  EXPECT_EQ(report.tombstones, 0u);
  EXPECT_FALSE(f.has("tombstones/kb_nodes/n-gone.json"));
  EXPECT_FALSE(f.has("restored/kb_nodes/n-back.json"));
  // Moves and the machine file are still written on a fresh start; deletions and restores alone
  // are held back.
  EXPECT_TRUE(f.has("moved/machine/etch-01.json"));
  EXPECT_TRUE(f.has("machines/m-1.json"));
  EXPECT_EQ(parse_manifest_json(f.file("manifest.json")).format, 1u);
  // In an ordinary export the same case leaves one row here. A fresh start must not mark records
  // as seen.
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen"), 0);
}

TEST(RecordExportTest, DocumentsChatsAndLocalValues) {
  ExportFixture f;
  f.ensure_column("chat_sessions", "investigation_id", "TEXT REFERENCES investigations(id) ON DELETE SET NULL");
  create_dirs(f.t.data_dir / "documents");
  write_file_atomic(f.t.data_dir / "documents" / "manual.pdf", "%PDF");
  // Both stored paths lead nowhere. For d-1 a file of the same name lies in this computer's
  // documents folder and is used instead; d-2 has none and ends up in missing_files. The chat
  // belongs to org-1 but points at a case of team-a.
  f.sql(R"sql(
    INSERT INTO organizations (id, name, slug, kind) VALUES ('team-a', 'A', 'a', 'team');
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('inv-team', 'team-a', 'T', 'user-1');
    INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by)
      VALUES ('d-1', 'org-1', 'manual.pdf', 'Manual.pdf', 'application/pdf', '/gone/elsewhere/manual.pdf', 4, 'user-1'),
             ('d-2', 'org-1', 'lost.pdf', 'Lost.pdf', 'application/pdf', '/gone/lost.pdf', 4, 'user-1');
    INSERT INTO chat_sessions (id, user_id, org_id, investigation_id) VALUES ('s-1', 'user-1', 'org-1', 'inv-team');
  )sql");
  // Another computer's uploader stands in the tree's file of d-1.
  f.run();
  auto d1 = parse_record_json(f.file("records/kb_documents/d-1.json"));
  EXPECT_EQ(d1.row["file_path"], "manual.pdf");
  d1.row["uploaded_by"] = "user-elsewhere";
  d1.row["title_changed_elsewhere"] = true;  // members only in the tree play no part
  f.target.write_file("records/kb_documents/d-1.json", write_record_json(d1));
  // The changed name gives the export a reason to write the file again. The uploader from the tree
  // has to survive that rewrite.
  f.sql("UPDATE kb_documents SET original_name = 'Manual v2.pdf' WHERE id = 'd-1'");

  // Runs the record stage by itself, because run() returns the report but not the list of
  // documents left for the file stage.
  ExportState state;
  db::with_database(f.t->database(), [&](db::Connection& conn) {
    export_space_records(conn, f.target, f.context, state);
  });
  auto rewritten = parse_record_json(f.file("records/kb_documents/d-1.json"));
  EXPECT_EQ(rewritten.row["original_name"], "Manual v2.pdf");
  EXPECT_EQ(rewritten.row["uploaded_by"], "user-elsewhere");
  EXPECT_EQ(rewritten.row["file_path"], "manual.pdf");
  ASSERT_EQ(state.documents.size(), 1u);
  EXPECT_EQ(state.documents[0].document_id, "d-1");
  EXPECT_EQ(state.documents[0].local_path, f.t.data_dir / "documents" / "manual.pdf");
  EXPECT_EQ(state.report.missing_files, std::vector<std::string>{"documents/lost.pdf"});

  auto chat = parse_record_json(f.file("records/chat_sessions/s-1.json"));
  // A case of another space cannot be an ordinary reference in this tree, so the reference is
  // emptied and the id travels as space_case_id.
  EXPECT_TRUE(chat.row["investigation_id"].is_null());
  EXPECT_EQ(chat.row["space_case_id"], "inv-team");
}

TEST(RecordExportTest, ChatKeepsTheTeamSpaceItsTreeFileNames) {
  ExportFixture f;
  // The local row knows of no team space. The values come from the tree's file, written by m-2,
  // and the export has to merge them in instead of overwriting them with nothing.
  f.sql("INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('s-1', 'user-1', 'org-1')");
  Record tree_file{"chat_sessions", "s-1", std::nullopt, "m-2",
                   Json{{"id", "s-1"}, {"space_id", "team-a"}, {"space_case_id", "inv-9"}}};
  f.target.write_file("records/chat_sessions/s-1.json", write_record_json(tree_file));
  f.run();
  auto chat = parse_record_json(f.file("records/chat_sessions/s-1.json"));
  EXPECT_EQ(chat.row["space_id"], "team-a");
  EXPECT_EQ(chat.row["space_case_id"], "inv-9");
}

TEST(RecordExportTest, IncludeFlagsChooseTheChatTables) {
  ExportFixture f;
  // The third flag drops chat_attachments alone. The second, further down, drops all four chat
  // tables, attachments included, even though the third is set again.
  f.context.include = {true, true, false};
  auto report = f.run();
  EXPECT_TRUE(report.per_table.count("chat_messages"));
  EXPECT_FALSE(report.per_table.count("chat_attachments"));
  f.context.include = {true, false, true};
  report = f.run();
  for (auto table : {"chat_sessions", "chat_messages", "chat_attachments", "chat_session_summaries"})
    EXPECT_FALSE(report.per_table.count(table)) << table;
  // 21 tables less the four chat tables.
  EXPECT_EQ(report.per_table.size(), 17u);
}

TEST(RecordExportTest, KnowledgeIndexFileStandsWhileItsValuesHold) {
  ExportFixture f;
  f.sql(R"sql(
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, updated_at)
      VALUES ('k-1', 'org-1', 'etch', 'alarms', 'Alarms', 'Alarms', '2026-02-01T00:00:00.000Z');
  )sql");
  f.run();
  // The tree's file lacks a member and is dated otherwise; the natural key and
  // the values it holds are this computer's, so it stands.
  auto file = parse_record_json(f.file("records/knowledge_indexes/k-1.json"));
  file.row.erase("content_md");
  file.ts = "2026-01-01T00:00:00.000Z";
  const auto bytes = write_record_json(file);
  f.target.write_file("records/knowledge_indexes/k-1.json", bytes);
  // The new text sits in a member that the tree's file does not have, so it makes no difference
  // between the two. The record is still counted, though its file stays byte for byte the same.
  f.sql("UPDATE knowledge_indexes SET content_md = 'Local text' WHERE id = 'k-1'");
  auto report = f.run();
  EXPECT_EQ(f.file("records/knowledge_indexes/k-1.json"), bytes);
  EXPECT_EQ(report.per_table.at("knowledge_indexes"), 1u);

  // The file does hold a title, so this change is a real difference and the file is written again.
  f.sql("UPDATE knowledge_indexes SET title = 'Alarm list' WHERE id = 'k-1'");
  f.run();
  EXPECT_EQ(parse_record_json(f.file("records/knowledge_indexes/k-1.json")).row["title"], "Alarm list");
}

TEST(RecordExportTest, EmptyDocumentSubsystemsArePruned) {
  ExportFixture f;
  // 25 and 24 hours before the fixed clock; a parent whose only child is empty.
  f.sql(R"sql(
    INSERT INTO spine_slots (id, org_id, equipment_key, parent_id, title, kind, origin, created_at) VALUES
      ('old', 'org-1', 'etch', NULL, 'Old', 'subsystem', 'document', '2026-02-28T08:00:00.000Z'),
      ('young', 'org-1', 'etch', NULL, 'Young', 'subsystem', 'document', '2026-02-28T09:00:00.000Z'),
      ('parent', 'org-1', 'etch', NULL, 'Parent', 'subsystem', 'document', '2026-01-01T00:00:00.000Z'),
      ('child', 'org-1', 'etch', 'parent', 'Child', 'subsystem', 'document', '2026-01-01T00:00:00.000Z'),
      ('manual', 'org-1', 'etch', NULL, 'Made by hand', 'subsystem', 'user', '2026-01-01T00:00:00.000Z');
  )sql");
  auto report = f.run();
  // Pruned are old, child and parent: with the child gone, the parent is empty as well. young is
  // exactly 24 hours old and stays, so the limit itself does not count as past; manual stays
  // because its origin is "user".
  EXPECT_EQ(report.slots_pruned, 3u);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM spine_slots"), 2);
  EXPECT_EQ(f.query_int("SELECT count(*) FROM spine_ops_log WHERE source = 'sync-prune' AND applied = 1 "
                        "AND op = '{\"id\":\"old\",\"type\":\"remove\"}'"),
            1);
  // A pruned slot leaves a tombstone like any other deletion, besides its entry in spine_ops_log.
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_tombstones WHERE table_name = 'spine_slots'"), 3);
}

TEST(RecordExportTest, StaleRecordFilesOfThisComputerGo) {
  ExportFixture f;
  f.sql(kCase);
  // None of the three files has a row behind it. Only the one signed by this computer, m-1, may
  // go: the file of m-2 may be a record not imported here yet, and an unreadable file does not
  // tell whose it is.
  Record mine{"kb_nodes", "n-old", std::nullopt, "m-1", Json::object()};
  Record theirs{"kb_nodes", "n-theirs", std::nullopt, "m-2", Json::object()};
  f.target.write_file("records/kb_nodes/n-old.json", write_record_json(mine));
  f.target.write_file("records/kb_nodes/n-theirs.json", write_record_json(theirs));
  f.target.write_file("records/kb_nodes/broken.json", "{");

  f.context.track_removals = false;
  EXPECT_EQ(f.run().stale_removed, 0u);
  EXPECT_TRUE(f.has("records/kb_nodes/n-old.json"));

  f.context.track_removals = true;
  EXPECT_EQ(f.run().stale_removed, 1u);
  EXPECT_FALSE(f.has("records/kb_nodes/n-old.json"));
  EXPECT_TRUE(f.has("records/kb_nodes/n-theirs.json"));
  EXPECT_TRUE(f.has("records/kb_nodes/broken.json"));
}

TEST(RecordExportTest, ProgressNamesEachTableAndFilePhase) {
  ExportFixture f;
  // Workspace progress is expected at 0 and at 20, so 21 files are the fewest that bring the
  // second call.
  put_workspace_files(f, 21);
  std::vector<std::string> calls;
  f.context.progress = [&](std::string_view phase, std::uint64_t current, std::uint64_t total) {
    calls.push_back(fmt::format("{} {}/{}", phase, current, total));
  };
  f.context.include = {true, true, false};
  f.run();
  // The total stays 21 although chat_attachments is left out, so 20 calls are made against a total
  // of 21.
  EXPECT_EQ(calls.front(), "records:equipment_registry 0/21");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "records:chat_session_summaries 19/21"), calls.end());
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.starts_with("records:"); }), 20);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"workspace 0/21", "workspace 20/21"}));
}

TEST(RecordExportTest, BundleHoldsEveryFile) {
  ExportFixture f;
  f.sql(kCase);
  f.run();  // a repository export first: the bundle still gets everything
  auto bundle = f.dir / "space.zip";
  // Without a repository folder and removal tracking, the export treats the zip as a bundle. What
  // the earlier run noted as seen must not thin it out.
  f.context.repository_folder.reset();
  f.context.track_removals = false;
  ExportReport report;
  {
    // The inner block ends the ZipTarget's life after finish(), so the archive is complete and
    // closed before libzip opens it for reading.
    ZipTarget zip(bundle);
    report = f.run(zip);
    zip.finish();
  }
  EXPECT_EQ(report.records, 2u);
  EXPECT_GT(report.bytes, 0u);

  int error = 0;
  zip_t* z = zip_open(bundle.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(z, nullptr);
  std::set<std::string> names;
  // libzip owns the returned names, so they are copied into strings before zip_close() ends their
  // life.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.insert(zip_get_name(z, i, 0));
  zip_close(z);
  EXPECT_EQ(names, (std::set<std::string>{"README.md", "machines/m-1.json", "manifest.json",
                                          "records/investigation_links/inv-1_equipment_eq-1_cause.json",
                                          "records/investigations/inv-1.json"}));
}

}  // namespace
}  // namespace zelt::sync
