/*
 * Applies a hand-built tree from the computer m-there to a local database and checks what the
 * import takes, refuses and reports. A test fills the database through sql(), adds records,
 * tombstones, restores or moves to the tree and calls apply(); the outcome then shows in the
 * ImportReport and in the tables. Many cases turn on comparing times, the local edit or deletion
 * against the one in the tree. Two tests make the import fail and check that nothing of it
 * remains.
 */
#include <gtest/gtest.h>

#include "sync/import/import_apply.h"
#include "sync/import_tree_fixture.h"
#include "sync/tree/metadata_files.h"
#include "sync/tree/record_files.h"

namespace zelt::sync {
namespace {

using testing_import::fixed_time;
using testing_import::kTeam;

// The personal space org-1 of a set-up database, importing a tree written by
// the computer "m-there".
struct ApplyDb : testing_import::ImportDb {
  // Creates the organization team-a in every fixture. With the default space its rows serve as
  // those of another space; passed as the argument, it becomes the space imported into.
  explicit ApplyDb(std::string space = "org-1") {
    t.clock->set(fixed_time());
    context.space_id = std::move(space);
    context.machine_id = "m-here";
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.clock = t.clock.get();
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('team-a', 'A', 'team-a', 'team');");
  }
  // Names m-there as the source, which is why imported deletions carry that machine id. The report
  // is filled through a reference inside the callback, so nothing is returned when the import
  // throws.
  ImportReport apply() {
    ImportReport report;
    run([&](db::Connection& c) { apply_import(c, tree.root(), context, "m-there", report); });
    return report;
  }
  // The title repeats the id and the content is empty; updated_at is the value that matters, since
  // the import weighs it against deletions.
  Json node(const std::string& id, const std::string& updated_at, const std::string& org = "org-1") {
    return Json{{"id", id}, {"org_id", org}, {"node_type", "fact"}, {"title", id}, {"content", ""},
                {"updated_at", updated_at}};
  }
  ImportContext context;
};

TEST(ApplyImportTest, AnEmptyTreeChangesNothing) {
  ApplyDb d;
  std::vector<std::string> phases;
  d.context.progress = [&](std::string_view phase, std::uint64_t i, std::uint64_t total) {
    // The callback compares before it appends, so the index must equal the number of earlier
    // calls: 0 for the first table, 20 for the last.
    EXPECT_EQ(i, phases.size());
    EXPECT_EQ(total, 21u);
    phases.emplace_back(phase);
  };
  auto report = d.apply();
  EXPECT_FALSE(report.changed);
  EXPECT_TRUE(report.warnings.empty());
  ASSERT_EQ(phases.size(), 21u);
  EXPECT_EQ(phases.front(), "records:equipment_registry");
  EXPECT_EQ(phases.back(), "records:workflow_profiles");
}

// The last table fails: the moves, restores and earlier tables go with it.
TEST(ApplyImportTest, AFailureInTheLastTableLeavesNoTrace) {
  ApplyDb d;
  // Local state for the early steps to change: a node that the tree moves to another space, and a
  // deletion from 10:00 that the tree's restore of 11:00 lifts.
  d.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-move', 'org-1', 'fact', 'M', '');
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES ('kb_nodes', 'n-back', '2026-02-01T10:00:00Z');
  )sql");
  d.tree_file(moved_file_path("kb_nodes", "n-move"),
              write_moved_json({"kb_nodes", "n-move", kTeam, "Fab", "owner", "2026-02-01T08:00:00Z", "m-there"}));
  d.tree.restore("kb_nodes", "n-back", "2026-02-01T11:00:00Z");
  d.tree.record("kb_nodes", d.node("n-new", "2026-02-01T12:00:00Z"));
  d.tree.record("workflow_profiles", Json{{"id", "p-1"}, {"org_id", "org-1"}, {"scope", "user"},
                                          {"owner_user_id", "user-1"}, {"name", "Mine"}, {"profile_json", "{}"},
                                          {"updated_at", "2026-02-01T12:00:00Z"}});
  // workflow_profiles is the last table, so everything before it has run when the insert aborts.
  // SQLite keeps a TEMP trigger to the connection that made it, so the import has to run on the
  // same connection as sql().
  d.sql("CREATE TEMP TRIGGER refuse_profiles BEFORE INSERT ON main.workflow_profiles BEGIN "
        "SELECT RAISE(ABORT, 'disk on fire'); END;");
  try {
    d.apply();
    FAIL() << "the import went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Database);
    EXPECT_NE(e.message().find("disk on fire"), std::string::npos) << e.message();
  }
  // Each check undoes one step: the move, the space and membership it creates, its log entry, the
  // lifted deletion, the noted restore, the new node and the stamps.
  EXPECT_EQ(d.query_text("SELECT org_id FROM kb_nodes WHERE id = 'n-move'"), "org-1");
  EXPECT_EQ(d.query_int(std::string("SELECT count(*) FROM organizations WHERE id = '") + kTeam + "'"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM space_members"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_moves"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n-back'"), 1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_restores"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-new'"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_seen"), 0);

  // Without the fault the same tree goes through whole.
  d.sql("DROP TRIGGER temp.refuse_profiles;");
  auto report = d.apply();
  EXPECT_EQ(report.moved_here, 1u);
  EXPECT_EQ(report.restores_applied, 1u);
  // The two inserts are n-new and the profile p-1; the moved node counts in moved_here.
  EXPECT_EQ(report.inserted, 2u);
  EXPECT_TRUE(report.changed);
}

TEST(ApplyImportTest, ARestoreNewerThanTheLocalDeletionBringsTheRecordBack) {
  ApplyDb d;
  // Both nodes were deleted here at 10:00 and last edited in the tree at 09:00, so the edit alone
  // brings neither back. n-r has a restore from 11:00, which beats the local deletion and also the
  // tree's own tombstone from 10:30. n-stays-gone has none and is skipped.
  d.sql("INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES "
        "('kb_nodes', 'n-r', '2026-02-01T10:00:00.000Z'), ('kb_nodes', 'n-stays-gone', '2026-02-01T10:00:00.000Z');");
  d.tree.restore("kb_nodes", "n-r", "2026-02-01T11:00:00.000Z");
  // Edited before the deletion: only the restore brings it back.
  d.tree.record("kb_nodes", d.node("n-r", "2026-02-01T09:00:00.000Z"));
  d.tree.record("kb_nodes", d.node("n-stays-gone", "2026-02-01T09:00:00.000Z"));
  // A deletion older than the restore does not undo it.
  d.tree.tombstone("kb_nodes", "n-r", "2026-02-01T10:30:00.000Z");
  auto report = d.apply();
  EXPECT_EQ(report.restores_applied, 1u);
  EXPECT_EQ(report.inserted, 1u);
  EXPECT_EQ(report.skipped_deleted, 1u);
  // The outvoted tombstone of n-r must neither delete the record nor be stored, or it would take
  // the record away again later.
  EXPECT_EQ(report.tombstones_applied + report.tombstones_stored, 0u);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-r'"), 1);
  EXPECT_EQ(d.query_text("SELECT group_concat(record_id) FROM sync_tombstones"), "n-stays-gone");
  EXPECT_EQ(d.query_text("SELECT restored_at FROM sync_restores WHERE record_id = 'n-r'"), "2026-02-01T11:00:00.000Z");
}

TEST(ApplyImportTest, Tombstones) {
  ApplyDb d;
  // n-edited was changed at 12:00, after the deletion of 11:00 that the tree brings, and stays.
  // n-old was last changed at 09:00 and goes. The link has no time of its own to compare, so even
  // a deletion dated 2000 removes it.
  d.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES
      ('n-edited', 'org-1', 'fact', 'E', '', '2026-02-01T12:00:00.000Z'),
      ('n-old', 'org-1', 'fact', 'O', '', '2026-02-01T09:00:00.000Z');
    INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('kb_nodes', 'n-old', '2026-02-01T09:00:00.000Z');
    INSERT INTO investigations (id, org_id, title, created_by, updated_at) VALUES
      ('c-1', 'org-1', 'Case', 'user-1', '2026-02-01T09:00:00.000Z');
    INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role) VALUES
      ('c-1', 'kb_node', 'n-old', 'cause');
  )sql");
  d.tree.tombstone("kb_nodes", "never-here", "2026-02-01T11:00:00.000Z");
  d.tree.tombstone("kb_nodes", "n-edited", "2026-02-01T11:00:00.000Z");
  d.tree.tombstone("kb_nodes", "n-old", "2026-02-01T11:00:00.000Z");
  // A table without stamps: the deletion always wins.
  d.tree.tombstone("investigation_links", "c-1|kb_node|n-old|cause", "2000-01-01T00:00:00.000Z");
  // A node id has a single part, so the bar makes this one malformed. In the file name the bar
  // turns into an underscore, a_b.json, which is how the warning names it.
  d.tree.tombstone("kb_nodes", "a|b", "2026-02-01T11:00:00.000Z");
  d.tree.tombstone("users", "user-2", "2026-02-01T11:00:00.000Z");
  d.tree_file("tombstones/kb_nodes/bad.json", "{\"table\": \"kb_nodes\", \"id\": \"bad\"}");
  d.tree_file("tombstones/kb_nodes/notes.txt", "x");
  auto report = d.apply();
  EXPECT_EQ(report.tombstones_stored, 1u);
  EXPECT_EQ(report.edits_kept_over_delete, 1u);
  EXPECT_EQ(report.tombstones_applied, 2u);
  EXPECT_TRUE(report.changed);
  // notes.txt gives no warning, as it is not a JSON file. Stopping here on a wrong count keeps the
  // indexing below within the vector.
  ASSERT_EQ(report.warnings.size(), 3u);
  EXPECT_EQ(report.warnings[0], "Tombstone tombstones/kb_nodes/a_b.json has a malformed id");
  EXPECT_TRUE(report.warnings[1].starts_with("Unreadable tombstone tombstones/kb_nodes/bad.json: missing field "
                                             "`deleted_at`"))
      << report.warnings[1];
  EXPECT_EQ(report.warnings[2], "Tombstone tombstones/users/user-2.json names an unknown table");

  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-edited'"), 1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-old'"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM investigation_links"), 0);
  // Deletions that were applied or stored are kept as carried, with their source and space;
  // n-edited has no row. A null in any of the joined columns would make the whole entry null, and
  // group_concat would leave it out.
  EXPECT_EQ(d.query_text("SELECT group_concat(record_id || ':' || carried || ':' || machine_id || ':' || space_id, ' ') "
                         "FROM (SELECT * FROM sync_tombstones ORDER BY record_id)"),
            "c-1|kb_node|n-old|cause:1:m-there:org-1 n-old:1:m-there:org-1 never-here:1:m-there:org-1");
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_seen WHERE record_id = 'n-old'"), 0);
  // Recently deleted names the computer the deletion came from.
  EXPECT_EQ(d.query_text("SELECT machine_id FROM deleted_records WHERE record_id = 'n-old'"), "m-there");
}

TEST(ApplyImportTest, LeftOutSentences) {
  for (int n : {1, 2}) {
    // A new database for each round, so the second one counts two records and not the one from
    // before as well.
    ApplyDb d;
    d.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
          "('t-1', 'team-a', 'fact', 'T1', ''), ('t-2', 'team-a', 'fact', 'T2', '');");
    // The tombstones name rows that belong to team-a, while the import is into org-1. They may not
    // delete them, however new they are.
    for (int i = 1; i <= n; ++i) d.tree.tombstone("kb_nodes", "t-" + std::to_string(i), "2026-02-01T11:00:00Z");
    auto report = d.apply();
    EXPECT_EQ(report.left_out_of_space, static_cast<Count>(n));
    EXPECT_EQ(report.warnings,
              std::vector<std::string>{
                  n == 1 ? "1 record of another space was left out: a repository writes only into its own space."
                         : "2 records of another space were left out: a repository writes only into its own space."});
    EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE org_id = 'team-a'"), 2);
  }
}

TEST(ApplyImportTest, OrphansTheImportBroughtAreDroppedWithoutTraces) {
  ApplyDb d;
  d.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'N', '');");
  // Taken before the import and compared afterwards, so the check holds whatever the set-up
  // database already lists.
  const auto recently_deleted = *d.query_int("SELECT count(*) FROM deleted_records");
  d.tree.record("kb_links", Json{{"id", "l-1"}, {"source_node_id", "n-1"}, {"target_node_id", "deleted-here"},
                                 {"link_type", "related"}, {"created_at", "2026-02-01T12:00:00Z"}});
  auto report = d.apply();
  // The link names a node that does not exist here. It appears in orphans_dropped and in the
  // warning, and is taken out of the insert counts, so an import that brought nothing else reports
  // no change.
  EXPECT_EQ(report.orphans_dropped, (std::map<std::string, Count>{{"kb_links", 1}}));
  EXPECT_EQ(report.inserted, 0u);
  EXPECT_EQ(report.per_table.at("kb_links").inserted, 0u);
  EXPECT_FALSE(report.changed);
  EXPECT_EQ(report.warnings, std::vector<std::string>{
                                 "1 record in kb_links referred to rows that are not in your organization and were "
                                 "left out."});
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_links"), 0);
  // A tombstone or a stamp would claim that the link had once been here and was deleted on
  // purpose.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_seen WHERE table_name = 'kb_links'"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM deleted_records"), recently_deleted);
}

// A reference broken before the import (written while foreign keys were off)
// neither refuses the import nor is repaired or deleted by it.
TEST(ApplyImportTest, ReferencesBrokenBeforeTheImportAreLeftAlone) {
  ApplyDb d;
  d.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'N', '');
    PRAGMA foreign_keys = OFF;
    INSERT INTO issues (id, org_id, title, reporter_id) VALUES ('i-old', 'org-1', 'Old', 'gone-user');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l-old', 'n-1', 'gone', 'related');
    PRAGMA foreign_keys = ON;
  )sql");
  d.tree.record("kb_nodes", d.node("n-2", "2026-02-01T12:00:00Z"));
  // Points at the same missing node as l-old. The two links differ in who brought them: this one
  // came with the import and is dropped, the older one stays.
  d.tree.record("kb_links", Json{{"id", "l-new"}, {"source_node_id", "n-2"}, {"target_node_id", "gone"},
                                 {"link_type", "related"}, {"created_at", "2026-02-01T12:00:00Z"}});
  auto report = d.apply();
  EXPECT_EQ(report.inserted, 1u);
  EXPECT_EQ(report.orphans_dropped, (std::map<std::string, Count>{{"kb_links", 1}}));
  // The issue's missing reporter is not cleared either: the import touches references that it
  // broke itself.
  EXPECT_EQ(report.references_relaxed, 0u);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-2'"), 1);
  EXPECT_EQ(d.query_text("SELECT reporter_id FROM issues WHERE id = 'i-old'"), "gone-user");
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_links WHERE id = 'l-old'"), 1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_links WHERE id = 'l-new'"), 0);
}

TEST(ApplyImportTest, AReferenceTheImportBreaksInATableThatDoesNotTravelRefusesIt) {
  ApplyDb d;
  // The schema gives an import no way to break a reference from a table that
  // does not travel, so a test trigger stands for one: deleting the node also
  // removes the vendor an equipment model names.
  d.sql(R"sql(
    INSERT INTO ontology_nodes (id, org_id, name, node_type, updated_at) VALUES
      ('o-1', 'org-1', 'Tool', 'tool', '2026-02-01T09:00:00Z');
    INSERT INTO vendors (id, org_id, name) VALUES ('v-1', 'org-1', 'Acme');
    INSERT INTO equipment_models (id, vendor_id, name) VALUES ('em-1', 'v-1', 'Model');
    CREATE TEMP TRIGGER drop_vendor AFTER DELETE ON main.ontology_nodes BEGIN DELETE FROM vendors; END;
  )sql");
  // The deletion is newer than the node's last edit of 09:00, so it is applied and sets off the
  // trigger. That removes vendor v-1, and em-1 is left pointing at nothing.
  d.tree.tombstone("ontology_nodes", "o-1", "2026-02-01T11:00:00Z");
  try {
    d.apply();
    FAIL() << "the import went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(),
              "Import rolled back: rows in equipment_models refer to rows this machine does not have. Nothing was "
              "changed.");
  }
  // The node and the vendor are both back, so the rollback also covers what the trigger did.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM ontology_nodes WHERE id = 'o-1'"), 1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM vendors"), 1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones"), 0);
}

TEST(ApplyImportTest, ATeamSpaceTakesItsNameAndMembersButNoChatsOrMoves) {
  ApplyDb d("team-a");
  d.tree_file("name.json", write_name_json({"Fab Team", "2026-02-01T00:00:00Z"}));
  d.tree_file("members/u-x.json", write_member_json({"u-x", "Xena", "member", "active", "2026-01-01T00:00:00Z",
                                                     "2026-01-01T00:00:00Z", {}, {}}));
  // Chats are not imported into a team space. The table is passed over entirely, so it has no
  // entry in per_table, not even one with zero.
  d.tree.record("chat_sessions", Json{{"id", "s-1"}, {"user_id", "user-1"}, {"org_id", "team-a"},
                                      {"updated_at", "2026-02-01T12:00:00Z"}});
  // The same kind of file moves a node when org-1 is imported; in a team space it is ignored and
  // leaves no row in sync_moves.
  d.tree_file(moved_file_path("kb_nodes", "n-1"),
              write_moved_json({"kb_nodes", "n-1", kTeam, "Fab", "owner", "2026-02-01T08:00:00Z", {}}));
  auto report = d.apply();
  EXPECT_EQ(report.members_changed, 2u);
  EXPECT_TRUE(report.changed);
  EXPECT_FALSE(report.per_table.contains("chat_sessions"));
  EXPECT_EQ(d.query_text("SELECT name FROM organizations WHERE id = 'team-a'"), "Fab Team");
  EXPECT_EQ(d.query_text("SELECT display_name FROM space_members WHERE space_id = 'team-a'"), "Xena");
  EXPECT_EQ(d.query_int("SELECT count(*) FROM chat_sessions"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_moves"), 0);
}

}  // namespace
}  // namespace zelt::sync
