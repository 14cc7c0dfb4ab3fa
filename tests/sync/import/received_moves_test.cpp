/*
 * Writes move files into a tree, runs apply_received_moves over them and reads the outcome back
 * with SQL. The move tests build a MovesDb, add files with move() or tree_file(), and call
 * apply(), which acts as the space org-1. A move can show up in the row's org_id, in the target's
 * organizations and space_members rows, in the sync_moves log, and in the report's counter and
 * warnings. The tests check which of these change, because a move may be logged without any row
 * changing hands. The last test checks the id format that a target space must have.
 */
#include <gtest/gtest.h>

#include "core/ids.h"
#include "sync/import_tree_fixture.h"
#include "sync/import/received_moves.h"
#include "sync/tree/record_files.h"

namespace zelt::sync {
namespace {

using testing_import::kTeam;

// One fixed time for the move files, so that created_at, joined_at, updated_at and moved_at can be
// compared as exact text.
constexpr const char* kMovedAt = "2026-02-01T08:00:00.000Z";

// Starts with one node for each kind of ownership: n-free has no space, n-mine and n-stays belong
// to org-1, and n-other belongs to org-2. By convention n-stays gets no valid move, so it shows
// what happens to rows left behind.
struct MovesDb : testing_import::ImportDb {
  MovesDb() {
    sql(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES ('org-2', 'Other', 'org-2', 'team');
      INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES
        ('n-free', NULL, 'fact', 'Free', ''), ('n-mine', 'org-1', 'fact', 'Mine', ''),
        ('n-stays', 'org-1', 'fact', 'Stays', ''), ('n-other', 'org-2', 'fact', 'Other', '');
    )sql");
    // The dereference relies on the base fixture having put a user into org-1. The memberships
    // that a move creates are expected to belong to this user.
    person = *query_text("SELECT id FROM users WHERE org_id = 'org-1' LIMIT 1");
  }
  // The defaults make a valid move into kTeam as owner, so a test spells out just the part it is
  // about. The path comes from the table and id, so two moves of the same record share one file.
  void move(const std::string& table, const std::string& id, const std::string& name = "Fab Team",
            const std::string& role = "owner", const std::string& to = kTeam) {
    tree_file(moved_file_path(table, id), write_moved_json({table, id, to, name, role, kMovedAt, "m-2"}));
  }
  // The commit has to come before run() returns, since the tests query afterwards and an
  // uncommitted transaction would roll back. The report is new for each call, so its counts cover
  // one pass over the tree.
  ImportReport apply() {
    ImportReport report;
    run([&](db::Connection& c) {
      db::Transaction tx(c);
      apply_received_moves(c, tree.root(), SpaceScope{"org-1", {}, {}, false}, report);
      tx.commit();
    });
    return report;
  }
  std::string person;
};

TEST(ReceivedMovesTest, FirstMoveIntoAnUnknownSpaceCreatesItAndTheMembership) {
  MovesDb d;
  d.move("kb_nodes", "n-free", "  Fab Team  ");
  auto report = d.apply();
  EXPECT_EQ(report.moved_here, 1u);
  EXPECT_TRUE(report.warnings.empty());
  // The name is trimmed, the slug is the space's id, and created_at is the time of the move, not
  // the time of the import.
  EXPECT_EQ(d.query_text(std::string("SELECT name || '|' || slug || '|' || kind || '|' || created_at FROM "
                                     "organizations WHERE id = '") + kTeam + "'"),
            std::string("Fab Team|") + kTeam + "|team|" + kMovedAt);
  EXPECT_EQ(d.query_text(std::string("SELECT user_id || '|' || role || '|' || status || '|' || joined_at || '|' || "
                                     "updated_at FROM space_members WHERE space_id = '") + kTeam + "'"),
            d.person + "|owner|active|" + kMovedAt + "|" + kMovedAt);
  // The new membership takes its display name from the user's row, since the move file carries
  // none.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM space_members m JOIN users u ON u.id = m.user_id "
                        "WHERE m.display_name = u.name"),
            1);
  EXPECT_EQ(d.query_text("SELECT org_id FROM kb_nodes WHERE id = 'n-free'"), kTeam);
  // The log keeps what the file said, spaces around the name included, while organizations got the
  // trimmed form. The node had a NULL org_id, yet from_space is org-1: a row without a space
  // counts as belonging to the personal one.
  EXPECT_EQ(d.query_text("SELECT table_name || '|' || record_id || '|' || from_space || '|' || to_space || '|' || "
                         "space_name || '|' || role || '|' || moved_at || '|' || machine_id FROM sync_moves"),
            std::string("kb_nodes|n-free|org-1|") + kTeam + "|  Fab Team  |owner|" + kMovedAt + "|m-2");
  // A temp table lives as long as its connection, so rows left in it would still be there for the
  // next import on that connection.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM temp.moved_rows"), 0);
}

TEST(ReceivedMovesTest, SpaceNamesAndRoles) {
  struct Case {
    std::string name, role, stored_name, stored_role;
  };
  // A blank name falls back to a default, and a role other than the exact text "owner" becomes
  // member, even "Owner". The limit of 80 counts characters, not bytes: 79 x and two é are 81
  // characters in 83 bytes, and the cut keeps 79 x and one é, which is 81 bytes. Cutting at 80
  // bytes would split the é in half.
  const Case cases[] = {
      {"   ", "owner", "Team space", "owner"},
      {std::string(100, 'x'), "Owner", std::string(80, 'x'), "member"},
      {std::string(79, 'x') + "\xc3\xa9\xc3\xa9", "member", std::string(79, 'x') + "\xc3\xa9", "member"},
  };
  for (const auto& c : cases) {
    // Each case needs its own database, because the role queries below have no WHERE and expect a
    // single membership and a single logged move.
    MovesDb d;
    d.move("kb_nodes", "n-mine", c.name, c.role);
    d.apply();
    EXPECT_EQ(d.query_text(std::string("SELECT name FROM organizations WHERE id = '") + kTeam + "'"), c.stored_name);
    EXPECT_EQ(d.query_text("SELECT role FROM space_members"), c.stored_role);
    // The move keeps the role as written.
    EXPECT_EQ(d.query_text("SELECT role FROM sync_moves"), c.role);
  }
}

TEST(ReceivedMovesTest, OnlyRowsOfThePersonalSpaceMove) {
  MovesDb d;
  d.sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES "
        "('e-mine', 'org-1', 'etcher', 'Etcher'), ('e-other', 'org-2', 'litho', 'Litho');");
  d.move("kb_nodes", "n-mine");
  d.move("kb_nodes", "n-other");
  d.move("equipment_registry", "e-mine");
  d.move("equipment_registry", "e-other");
  d.move("kb_nodes", "never-here");
  auto report = d.apply();
  // Of the five moves, n-mine and e-mine change space. The two org-2 rows stay where they are, and
  // never-here has no row at all.
  EXPECT_EQ(report.moved_here, 2u);
  EXPECT_EQ(d.query_text("SELECT org_id FROM kb_nodes WHERE id = 'n-other'"), "org-2");
  EXPECT_EQ(d.query_text("SELECT org_id FROM equipment_registry WHERE id = 'e-mine'"), kTeam);
  EXPECT_EQ(d.query_text("SELECT org_id FROM equipment_registry WHERE id = 'e-other'"), "org-2");
  // Recorded all the same.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_moves"), 5);
}

TEST(ReceivedMovesTest, MachineMoveRecordsButRehomesNothing) {
  MovesDb d;
  d.sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES "
        "('e-mine', 'org-1', 'etcher', 'Etcher');");
  // The record id of a machine move is the equipment key, not the id of a registry row. The space
  // and the membership are still created, but e-mine keeps org-1 although its key matches.
  d.move("machine", "etcher");
  auto report = d.apply();
  EXPECT_EQ(report.moved_here, 0u);
  EXPECT_EQ(d.query_int(std::string("SELECT count(*) FROM organizations WHERE id = '") + kTeam + "'"), 1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM space_members WHERE status = 'active'"), 1);
  EXPECT_EQ(d.query_text("SELECT table_name || '|' || record_id FROM sync_moves"), "machine|etcher");
  EXPECT_EQ(d.query_text("SELECT org_id FROM equipment_registry"), "org-1");
}

TEST(ReceivedMovesTest, LinksThatWouldCrossSpacesGoWithoutARecentlyDeletedEntry) {
  MovesDb d;
  // l-cross would end up with one end in each space, so it has to go. Both ends of l-together move
  // to the same space, and neither end of l-untouched moves, so those two stay.
  d.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-mine2', 'org-1', 'fact', 'Mine2', '');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES
      ('l-cross', 'n-mine', 'n-stays', 'related'), ('l-together', 'n-mine', 'n-mine2', 'related'),
      ('l-untouched', 'n-stays', 'n-free', 'related');
  )sql");
  // Counted before the import and compared afterwards, so the test holds whatever deleted_records
  // contains at the start.
  const auto recently_deleted = *d.query_int("SELECT count(*) FROM deleted_records");
  d.move("kb_nodes", "n-mine");
  d.move("kb_nodes", "n-mine2");
  d.apply();
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_links WHERE id = 'l-cross'"), 0);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_links WHERE id IN ('l-together', 'l-untouched')"), 2);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM deleted_records"), recently_deleted);
  // The deletion itself travels as usual.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'l-cross'"), 1);
}

TEST(ReceivedMovesTest, ReferencesOutOfTheMovedRowsAreCleared) {
  MovesDb d;
  // Both nodes point at o-1, which stays, and at s-1, which moves. The possible_duplicate_of value
  // e-x names a row that this test never creates.
  d.sql(R"sql(
    INSERT INTO ontology_nodes (id, org_id, name, node_type) VALUES ('o-1', 'org-1', 'Tool', 'tool');
    INSERT INTO spine_slots (id, org_id, equipment_key, title, kind, origin) VALUES
      ('s-1', 'org-1', 'etcher', 'Vacuum', 'subsystem', 'user');
    UPDATE kb_nodes SET ontology_node_id = 'o-1', spine_slot_id = 's-1' WHERE id IN ('n-mine', 'n-stays');
    INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, possible_duplicate_of) VALUES
      ('e-mine', 'org-1', 'etcher', 'Etcher', 'e-x');
  )sql");
  d.move("kb_nodes", "n-mine");
  d.move("spine_slots", "s-1");
  d.move("equipment_registry", "e-mine");
  d.apply();
  // n-mine loses its slot even though s-1 moves to the same space in the same run. References out
  // of a moved row are cleared without regard to what travels with it.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-mine' AND ontology_node_id IS NULL AND "
                        "spine_slot_id IS NULL"),
            1);
  // The node that stayed keeps its ontology node but loses the slot that moved away.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n-stays' AND ontology_node_id = 'o-1' AND "
                        "spine_slot_id IS NULL"),
            1);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM equipment_registry WHERE possible_duplicate_of IS NULL"), 1);
}

TEST(ReceivedMovesTest, TheSameTreeTwiceMovesOnce) {
  MovesDb d;
  d.move("kb_nodes", "n-mine");
  EXPECT_EQ(d.apply().moved_here, 1u);
  // The file is still in the tree, but n-mine now belongs to kTeam and no longer counts as a row
  // of org-1. The log also stays at one entry for the record.
  EXPECT_EQ(d.apply().moved_here, 0u);
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_moves"), 1);
}

TEST(ReceivedMovesTest, FilesThatAreNotMoves) {
  MovesDb d;
  // This personal space has a well-formed UUID, so the move that names it passes the id check and
  // is turned down for the kind of space alone.
  d.sql("INSERT INTO organizations (id, name, slug, kind) VALUES "
        "('0a0b0c0d-0000-4000-8000-000000000001', 'P', 'p', 'personal');");
  d.tree_file("moved/kb_nodes/bad.json", "{\"table\": \"kb_nodes\"}");
  d.move("kb_links", "l-1");                                          // not movable
  d.move("kb_nodes", "n-free", "T", "owner", "not-a-uuid");           // not an id
  d.move("kb_nodes", "n-mine", "T", "owner", "org-1");                // the personal space itself
  d.move("kb_nodes", "n-stays", "T", "owner", "0a0b0c0d-0000-4000-8000-000000000001");  // not a team
  d.tree_file("moved/kb_nodes/notes.txt", "not a move");
  auto report = d.apply();
  // Five of the six files give a warning, and notes.txt is skipped without one. The warnings
  // follow path order, not the order of writing: kb_links comes before kb_nodes, and bad.json
  // before the n- files. ASSERT stops the test here if the indexes below would be out of range.
  ASSERT_EQ(report.warnings.size(), 5u);
  EXPECT_EQ(report.warnings[0],
            "Move moved/kb_links/l-1.json is not one Zelt wrote");
  EXPECT_TRUE(report.warnings[1].starts_with("Unreadable move moved/kb_nodes/bad.json: missing field `id`"))
      << report.warnings[1];
  EXPECT_EQ(report.warnings[2], "Move moved/kb_nodes/n-free.json is not one Zelt wrote");
  EXPECT_EQ(report.warnings[3], "Move moved/kb_nodes/n-mine.json is not one Zelt wrote");
  EXPECT_EQ(report.warnings[4], "Move moved/kb_nodes/n-stays.json names a space that is not a team");
  EXPECT_EQ(report.moved_here, 0u);
  // A rejected file leaves no log entry, unlike a valid move whose row is elsewhere or absent.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_moves"), 0);
}

TEST(ReceivedMovesTest, ASpaceThePersonLeftIsNotFollowed) {
  MovesDb d;
  // The membership exists with status removed, so the person has already left this space. The move
  // must not bring them back: the node stays in org-1, nothing is logged, and no warning is given.
  d.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam + "', 'T', 't', 'team');" +
        "INSERT INTO space_members (space_id, user_id, status) VALUES ('" + kTeam + "', '" + d.person +
        "', 'removed');");
  d.move("kb_nodes", "n-mine");
  auto report = d.apply();
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.moved_here, 0u);
  EXPECT_EQ(d.query_text("SELECT org_id FROM kb_nodes WHERE id = 'n-mine'"), "org-1");
  EXPECT_EQ(d.query_int("SELECT count(*) FROM sync_moves"), 0);
}

TEST(ReceivedMovesTest, OnlyOtherFilesStillRunTheCleanUp) {
  MovesDb d;
  d.tree_file("moved/kb_nodes/readme.txt", "x");
  auto report = d.apply();
  EXPECT_EQ(report.moved_here, 0u);
  // The result must be 0 and not empty, so the temp table has to exist: a moved folder is enough
  // to create it, even without a single move inside.
  EXPECT_EQ(d.query_int("SELECT count(*) FROM temp.moved_rows"), 0);
}

TEST(ReceivedMovesTest, NoMovedFolderTouchesNothing) {
  MovesDb d;
  d.apply();
  // Looks the table up in SQLite's own list, because selecting from a table that was never created
  // is an error and not a count of 0.
  EXPECT_FALSE(d.query_int("SELECT count(*) FROM sqlite_temp_master WHERE name = 'moved_rows'").value_or(0));
}

// Upper and lower case both pass. The rejected forms are one character short, have a digit in
// place of the first hyphen at the full length of 36, and contain a g, which is not a hex digit.
TEST(UuidTextTest, Forms) {
  EXPECT_TRUE(is_uuid_text("5f0c2a9e-1b7d-4c3e-9a11-0d2e3f4a5b6c"));
  EXPECT_TRUE(is_uuid_text("5F0C2A9E-1B7D-4C3E-9A11-0D2E3F4A5B6C"));
  EXPECT_FALSE(is_uuid_text("5f0c2a9e-1b7d-4c3e-9a11-0d2e3f4a5b6"));
  EXPECT_FALSE(is_uuid_text("5f0c2a9e11b7d-4c3e-9a11-0d2e3f4a5b6c"));
  EXPECT_FALSE(is_uuid_text("5f0c2a9g-1b7d-4c3e-9a11-0d2e3f4a5b6c"));
  EXPECT_TRUE(is_uuid_text(new_uuid()));
}

}  // namespace
}  // namespace zelt::sync
