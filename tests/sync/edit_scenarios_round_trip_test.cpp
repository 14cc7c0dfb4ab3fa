#include <gtest/gtest.h>

#include "core/files.h"
#include "sync/two_computers.h"

namespace zelt::sync {
namespace {

using testing_sync::Computer;
using testing_sync::node_row;

constexpr const char* kFabTeam = "5f0c2a9e-1b7d-4c3e-9a11-0d2e3f4a5b6c";

// Two computers that share one node through one folder.
struct TwoComputers : ::testing::Test {
  void SetUp() override {
    create_dirs(folder);
    a.sql(
        "INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
        "('n1', 'org-1', 'fact', 'Pump', 'Old', '2026-02-01T10:00:00.000Z');");
    a.export_to(folder);
    b.import_from(folder);
    ASSERT_EQ(b.query_text("SELECT title FROM kb_nodes WHERE id = 'n1'"), "Pump");
  }
  // Deletes the node on the computer, dated as given.
  static void delete_node(Computer& c, const std::string& at) {
    c.sql("DELETE FROM kb_nodes WHERE id = 'n1';"
          "UPDATE sync_tombstones SET deleted_at = '" + at + "' WHERE table_name = 'kb_nodes' AND record_id = 'n1';");
  }
  static void edit_node(Computer& c, const std::string& content, const std::string& at) {
    c.sql("UPDATE kb_nodes SET content = '" + content + "', updated_at = '" + at + "' WHERE id = 'n1';");
  }

  Computer a{"m-a"}, b{"m-b"};
  zelt::testing::TempDir shared;
  std::filesystem::path folder = shared / "tree";
};

// An edit made after the deletion elsewhere survives there, and comes back to
// the computer that deleted the record.
TEST_F(TwoComputers, AnEditAfterADeletionElsewhereSurvivesAndComesBack) {
  delete_node(a, "2026-03-01T10:00:00.000Z");
  edit_node(b, "Edited on B", "2026-03-01T11:00:00.000Z");
  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.edits_kept_over_delete, 1u);
  EXPECT_EQ(on_b.tombstones_applied, 0u);
  EXPECT_EQ(b.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Edited on B");
  EXPECT_EQ(b.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n1'"), 0);

  b.export_to(folder);
  auto on_a = a.import_from(folder);
  EXPECT_EQ(on_a.inserted, 1u);
  EXPECT_EQ(a.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Edited on B");
  EXPECT_EQ(a.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n1'"), 0);
  EXPECT_EQ(node_row(a, "n1"), node_row(b, "n1"));

  // Nothing of the deletion travels any more.
  EXPECT_EQ(a.export_to(folder).tombstones, 0u);
  auto again = b.import_from(folder);
  EXPECT_EQ(again.tombstones_applied, 0u);
  EXPECT_EQ(b.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Edited on B");
}

// A deletion made after the edit elsewhere removes the record on both.
TEST_F(TwoComputers, ADeletionAfterAnEditElsewhereWins) {
  edit_node(b, "Edited on B", "2026-03-01T10:00:00.000Z");
  delete_node(a, "2026-03-01T11:00:00.000Z");
  b.export_to(folder);
  auto on_a = a.import_from(folder);
  EXPECT_EQ(on_a.skipped_deleted, 1u);
  EXPECT_EQ(a.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n1'"), 0);

  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.tombstones_applied, 1u);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_nodes WHERE id = 'n1'"), 0);
  EXPECT_EQ(b.query_text("SELECT deleted_at FROM sync_tombstones WHERE record_id = 'n1'"), "2026-03-01T11:00:00.000Z");
}

// Edits on both sides with the same stamp: the incoming row wins and the local
// one is kept as the conflict; the two computers then agree.
TEST_F(TwoComputers, EqualStampsGoToTheIncomingSide) {
  edit_node(a, "From A", "2026-03-01T10:00:00.000Z");
  edit_node(b, "From B", "2026-03-01T10:00:00.000Z");
  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.conflicts, 1u);
  EXPECT_EQ(on_b.updated, 1u);
  EXPECT_EQ(b.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "From A");
  EXPECT_EQ(b.query_text("SELECT kept || '|' || json_extract(local_json, '$.content') FROM sync_conflicts"),
            "remote|From B");

  b.export_to(folder);
  auto on_a = a.import_from(folder);
  EXPECT_EQ(on_a.conflicts, 0u);
  EXPECT_EQ(on_a.unchanged, 1u);
  EXPECT_EQ(node_row(a, "n1"), node_row(b, "n1"));
}

// A computer whose clock runs a day ahead stamps its edit in the future: it
// is still the newer edit, by its instant, on both computers.
TEST_F(TwoComputers, AStampInTheFutureIsComparedByItsInstant) {
  edit_node(a, "From A", "2026-03-02T10:00:00+02:00");  // 08:00 UTC the next day
  edit_node(b, "From B", "2026-03-01T23:00:00.000Z");
  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.conflicts, 1u);
  EXPECT_EQ(b.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "From A");

  b.export_to(folder);
  auto on_a = a.import_from(folder);
  EXPECT_EQ(on_a.conflicts, 0u);
  EXPECT_EQ(a.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "From A");
  EXPECT_EQ(node_row(a, "n1"), node_row(b, "n1"));
}

// A record made again under the id of a deletion that already travelled comes
// back on the other computer, and its old deletion leaves the tree.
TEST_F(TwoComputers, ARecordMadeAgainAfterItsDeletionTravelledComesBack) {
  delete_node(a, "2026-03-01T10:00:00.000Z");
  a.export_to(folder);
  auto deleted = b.import_from(folder);
  ASSERT_EQ(deleted.tombstones_applied, 1u);
  ASSERT_EQ(b.query_int("SELECT carried FROM sync_tombstones WHERE record_id = 'n1'"), 1);

  a.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
        "('n1', 'org-1', 'fact', 'Pump', 'Again', '2026-03-01T11:00:00.000Z');");
  auto again = a.export_to(folder);
  EXPECT_EQ(again.tombstones, 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "tombstones/kb_nodes/n1.json"));
  auto back = b.import_from(folder);
  EXPECT_EQ(back.inserted, 1u);
  EXPECT_EQ(back.skipped_deleted, 0u);
  EXPECT_EQ(b.query_text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Again");
  EXPECT_EQ(b.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n1'"), 0);
  EXPECT_EQ(a.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n1'"), 0);
}


TEST(CaseRoundTripTest, EvidenceAddedOnBothComputersIsKeptWhole) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;
  const auto folder = shared / "tree";
  create_dirs(folder);
  a.sql(R"sql(
    INSERT INTO investigations (id, org_id, title, evidence, reasoning_chain, created_by, updated_at) VALUES
      ('c1', 'org-1', 'Pump noise', '[{"uid":"e0","at":"2026-02-01T10:00:00Z","text":"Noise"}]',
       '[{"uid":"h1","id":"H1","claim":"Bearing","confidence":0.5}]', 'user-1', '2026-02-01T10:00:00.000Z');
  )sql");
  a.export_to(folder);
  b.import_from(folder);

  a.sql(R"sql(UPDATE investigations SET updated_at = '2026-03-01T10:00:00.000Z',
    evidence = '[{"uid":"e0","at":"2026-02-01T10:00:00Z","text":"Noise"},{"uid":"ea","at":"2026-03-01T10:00:00Z","text":"Hot"}]',
    reasoning_chain = '[{"uid":"h1","id":"H1","claim":"Bearing","confidence":0.5},{"uid":"ha","id":"H2","claim":"Seal","confidence":0.9}]'
    WHERE id = 'c1';)sql");
  b.sql(R"sql(UPDATE investigations SET updated_at = '2026-03-01T11:00:00.000Z', title = 'Pump noise at night',
    evidence = '[{"uid":"e0","at":"2026-02-01T10:00:00Z","text":"Noise"},{"uid":"eb","at":"2026-03-01T11:00:00Z","text":"Loud","links":[{"hypothesis":"H2"}]}]',
    reasoning_chain = '[{"uid":"h1","id":"H1","claim":"Bearing","confidence":0.5},{"uid":"hb","id":"H2","claim":"Shaft","confidence":0.7}]'
    WHERE id = 'c1';)sql");
  a.t.clock->advance(std::chrono::hours(4));
  b.t.clock->advance(std::chrono::hours(4));
  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.kept_local + on_b.updated, 1u);
  EXPECT_EQ(b.query_text("SELECT title FROM investigations WHERE id = 'c1'"), "Pump noise at night");
  EXPECT_EQ(b.query_text("SELECT group_concat(json_extract(value, '$.uid'), ',') FROM investigations, "
                         "json_each(investigations.evidence) WHERE investigations.id = 'c1'"),
            "e0,ea,eb");
  EXPECT_EQ(b.query_text("SELECT group_concat(json_extract(value, '$.uid') || '=' || json_extract(value, '$.id'), ',') "
                         "FROM investigations, json_each(investigations.reasoning_chain) WHERE investigations.id = 'c1'"),
            "ha=H3,hb=H2,h1=H1");
  EXPECT_EQ(b.query_text("SELECT hypothesis FROM investigations WHERE id = 'c1'"), "Seal");

  b.export_to(folder);
  auto on_a = a.import_from(folder);
  EXPECT_EQ(on_a.conflicts, 0u);
  EXPECT_EQ(a.query_text("SELECT evidence || reasoning_chain || title FROM investigations WHERE investigations.id = 'c1'"),
            b.query_text("SELECT evidence || reasoning_chain || title FROM investigations WHERE id = 'c1'"));
}


// A shares a node into a team space while B edits it in the personal space:
// B follows the move and its edit goes along into the team space; B's own
// export of the personal space does not bring the node back to A.
TEST(MoveRoundTripTest, ANodeMovedOnOneComputerAndEditedOnTheOtherMovesWithTheEdit) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;
  const auto folder = shared / "tree";
  create_dirs(folder);
  a.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
        "('n1', 'org-1', 'fact', 'Pump', 'Old', '2026-02-01T10:00:00.000Z');");
  a.export_to(folder);
  b.import_from(folder);

  const std::string team(kFabTeam);
  a.sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + team + "', 'Fab', '" + team + "', 'team');"
        "INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) "
        "SELECT '" + team + "', id, 'owner', name, 'active', '2026-03-01T10:00:00.000Z', '2026-03-01T10:00:00.000Z' "
        "FROM users WHERE org_id = 'org-1' LIMIT 1;"
        "UPDATE kb_nodes SET org_id = '" + team + "' WHERE id = 'n1';"
        "INSERT INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, moved_at, machine_id) "
        "VALUES ('kb_nodes', 'n1', 'org-1', '" + team + "', 'Fab', 'owner', '2026-03-01T10:00:00.000Z', 'm-a');");
  b.sql("UPDATE kb_nodes SET content = 'Edited on B', updated_at = '2026-03-01T11:00:00.000Z' WHERE id = 'n1';");

  // B exports first: A keeps the node in the team space.
  b.export_to(folder);
  auto on_a = a.import_from(folder);
  EXPECT_EQ(on_a.left_out_of_space, 1u);
  EXPECT_EQ(a.query_text("SELECT org_id || '|' || content FROM kb_nodes WHERE id = 'n1'"), team + "|Old");

  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.moved_here, 1u);
  EXPECT_EQ(b.query_text("SELECT org_id || '|' || content FROM kb_nodes WHERE id = 'n1'"), team + "|Edited on B");
  EXPECT_EQ(b.query_text("SELECT kind FROM organizations WHERE id = '" + team + "'"), "team");

  // From now on the personal space carries the move, not the node.
  auto again = b.export_to(folder);
  EXPECT_EQ(again.moves, 1u);
  EXPECT_EQ(again.per_table["kb_nodes"], 0u);
  auto back = a.import_from(folder);
  EXPECT_EQ(back.left_out_of_space, 0u);
  EXPECT_EQ(a.query_text("SELECT org_id FROM kb_nodes WHERE id = 'n1'"), team);
}

// The same index made on both computers under two ids: each keeps its own,
// the other's record is matched to it by its natural key.
TEST(IndexRoundTripTest, OneIndexMadeOnTwoComputersIsMatchedByItsNaturalKey) {
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;
  const auto folder = shared / "tree";
  create_dirs(folder);
  a.sql("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, updated_at) VALUES "
        "('ix-a', 'org-1', 'pump', 'faults', 'Faults', 'Faults', 'Seal leaks.', '2026-03-01T10:00:00.000Z');");
  b.sql("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, updated_at) VALUES "
        "('ix-b', 'org-1', 'pump', 'faults', 'Faults', 'Faults', 'Bearing hums.', '2026-03-01T10:30:00.000Z');");
  a.export_to(folder);
  auto on_b = b.import_from(folder);
  EXPECT_EQ(on_b.matched_by_key["knowledge_indexes"], 1u);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM knowledge_indexes"), 1);
  EXPECT_EQ(b.query_text("SELECT ts FROM sync_seen WHERE record_id = 'ix-a'"), "2026-03-01T10:00:00.000Z");

  // A deletes its copy: B keeps its own index and stores the deletion of A's.
  a.t.clock->advance(std::chrono::hours(2));
  a.sql("DELETE FROM knowledge_indexes WHERE id = 'ix-a';");
  a.export_to(folder);
  auto later = b.import_from(folder);
  EXPECT_EQ(b.query_text("SELECT content_md FROM knowledge_indexes WHERE id = 'ix-b'"), "Bearing hums.");
  EXPECT_EQ(later.tombstones_stored, 1u);
}


// A chat of the personal space bound to a case of a team space: the other
// computer, which has the team space and its case, binds the chat to it too.
TEST(ChatRoundTripTest, AChatOfATeamCaseFindsItsCaseOnTheOtherComputer) {
  const std::string team(kFabTeam);
  Computer a("m-a"), b("m-b");
  zelt::testing::TempDir shared;
  const auto personal = shared / "personal";
  const auto team_tree = shared / "team";
  create_dirs(personal);
  create_dirs(team_tree);
  for (Computer* c : {&a, &b})
    c->sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + team + "', 'Fab', '" + team + "', 'team');");
  a.sql("INSERT INTO investigations (id, org_id, title, created_by, updated_at) VALUES "
        "('c1', '" + team + "', 'Noise', 'user-1', '2026-03-01T08:00:00.000Z');"
        "INSERT INTO chat_sessions (id, user_id, org_id, title, investigation_id, updated_at) VALUES "
        "('s1', 'user-1', 'org-1', 'About the noise', 'c1', '2026-03-01T08:00:00.000Z');");
  a.export_to(personal);
  auto waiting = b.import_from(personal);
  EXPECT_EQ(waiting.waiting_for_space, 1u);
  EXPECT_EQ(waiting.awaited_references, std::set<std::string>{"case:c1"});
  EXPECT_EQ(b.query_int("SELECT count(*) FROM chat_sessions WHERE id = 's1'"), 0);

  // The team space brings the case; then the chat comes and is bound to it.
  a.space_id = b.space_id = team;
  a.export_to(team_tree);
  auto cases = b.import_from(team_tree);
  EXPECT_EQ(cases.inserted, 1u);
  a.space_id = b.space_id = "org-1";
  auto chats = b.import_from(personal);
  EXPECT_EQ(chats.waiting_for_space, 0u);
  EXPECT_EQ(chats.inserted, 1u);
  EXPECT_EQ(b.query_text("SELECT org_id || '|' || investigation_id FROM chat_sessions WHERE id = 's1'"), "org-1|c1");

  // B's export of the chat names the case aside again, as A's did.
  b.export_to(personal);
  auto back = a.import_from(personal);
  EXPECT_EQ(back.unchanged, 1u);
  EXPECT_EQ(a.query_text("SELECT investigation_id FROM chat_sessions WHERE id = 's1'"), "c1");
}

}  // namespace
}  // namespace zelt::sync
