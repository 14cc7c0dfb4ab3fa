// Moving a machine of the personal space, with its family and knowledge, into
// a team space, as the import applies a move received from another computer.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/db/slot.h"
#include "core/error.h"
#include "support/test_core.h"
#include "sync/space/share/machine_move.h"
#include "sync/space/share/machine_names.h"
#include "sync/space/share/selected_rows_move.h"
#include "sync/space/share/share_selection.h"
#include "sync/space/share/share_tables.h"
#include "sync/space/share/team_move_label.h"
#include "sync/space/share/machine_presence.h"
#include "sync/space/team_spaces.h"
#include "sync/space/share/press_family.h"

namespace zelt::sync {
namespace {

using testing_share::kMoveTime;
using testing_share::kTeam;
using testing_share::with_team;

// The time at which the move is applied here, a month after the move time of 2026-02-01 that came
// with it. Keeping them apart lets the tests tell which of the two a row was stamped with.
constexpr const char* kNow = "2026-03-01T09:00:00.000Z";

// Each test starts with a team space and the press family, whose rows lie mostly in the personal
// space org-1. Tests change that family with sql, apply a move with move, and read the outcome
// back with text and count.
class MachineMoveTest : public ::testing::Test {
 protected:
  template <class F>
  auto run(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }
  // In this and the two readers below, with_team puts the team's id where the SQL says @team.
  void sql(const std::string& text) {
    run([&](db::Connection& c) { c.exec_batch(with_team(text)); });
  }
  std::string text(const std::string& query) {
    return run([&](db::Connection& c) { return c.query_text(with_team(query)).value_or("<none>"); });
  }
  // -1 cannot be a real count, so a query that gave nothing is not mistaken for zero rows.
  std::int64_t count(const std::string& query) {
    return run([&](db::Connection& c) { return c.query_int(with_team(query)).value_or(-1); });
  }

  void SetUp() override {
    t.setup();
    run([](db::Connection& c) {
      testing_share::add_team_space(c);
      testing_share::add_press_family(c);
    });
  }

  // Builds a move out of org-1 as if it had arrived from another computer. moved_at is when the
  // other side made the move; m-here and kNow are the computer and time of applying it here.
  MachineMove move_of(std::string key, std::string to = kTeam, std::string moved_at = kMoveTime) {
    return {"org-1", std::move(to), std::move(key), std::move(moved_at), "m-here", kNow};
  }
  std::uint64_t move(const MachineMove& m) {
    return run([&](db::Connection& c) { return move_machine_to_space(c, m, visited); });
  }

  testing::TestCore t;
  // Shared by the moves of one test, so a key reached earlier is still in the set on the next
  // call. Tests that repeat a move for the same key clear it first.
  std::set<std::string> visited;
};

TEST_F(MachineMoveTest, TheFamilyMovesWithWhatIsFiledUnderItAsItStoodAtTheMoveTime) {
  // 25 is the number of rows marked true below. The extra sync_moves rows written for moved child
  // machines are not part of it.
  EXPECT_EQ(move(move_of("press")), 25u);
  struct Row {
    const char* table;
    const char* id;
    bool moves;
  };
  // The rows marked false are each held back for a reason: some changed after the move time, some
  // belong to another machine such as the lathe, and r-known is a machine the team already has.
  const Row rows[] = {
      {"equipment_registry", "r-press", true},      {"equipment_registry", "r-feed", true},
      {"equipment_registry", "r-roller", true},     {"equipment_registry", "r-late", false},
      {"equipment_registry", "r-known", false},     {"equipment_registry", "r-lathe", false},
      {"spine_slots", "s-press", true},             {"spine_ops_log", "o-press", true},
      {"knowledge_indexes", "k-press", true},       {"system_indexes", "x-press", true},
      {"teaching_events", "t-press", true},         {"teaching_events", "t-press-late", false},
      {"teaching_events", "t-roller", true},        {"kb_documents", "d-press", true},
      {"kb_documents", "d-press-late", false},      {"kb_documents", "d-feed", true},
      {"kb_documents", "d-lathe", false},           {"pending_kb_links", "p-press", true},
      {"pending_kb_links", "p-lathe", false},       {"kb_nodes", "n-press-1", true},
      {"kb_nodes", "n-press-2", true},              {"kb_nodes", "n-free", true},
      {"kb_nodes", "n-late-doc", false},            {"kb_nodes", "n-slot", true},
      {"kb_nodes", "n-unfiled", false},             {"kb_nodes", "n-stmt", true},
      {"kb_nodes", "n-stmt-late", false},           {"kb_nodes", "n-case-note", true},
      {"kb_nodes", "n-feed", true},                 {"kb_nodes", "n-lathe", false},
      {"investigations", "c-press", true},          {"investigations", "c-sub1", true},
      {"investigations", "c-sub2", true},           {"investigations", "c-sub3", true},
      {"investigations", "c-umlaut", true},         {"investigations", "c-umlaut-folded", false},
      {"investigations", "c-feed", true},           {"investigations", "c-late", false},
      {"investigations", "c-bad", false},           {"investigations", "c-lathe", false},
  };
  for (const auto& row : rows) {
    const auto space = text(std::string("SELECT coalesce(org_id, 'none') FROM ") + row.table + " WHERE id = '" +
                            row.id + "'");
    EXPECT_EQ(space, row.moves ? kTeam : "org-1") << row.table << " " << row.id;
    // A moved record needs exactly one sync_moves row and a staying one none; a second row would
    // mean that the family walk took the record twice.
    const auto recorded = count(std::string("SELECT count(*) FROM sync_moves WHERE table_name = '") + row.table +
                                "' AND record_id = '" + row.id + "'");
    EXPECT_EQ(recorded, row.moves ? 1 : 0) << row.table << " " << row.id;
  }
}

TEST_F(MachineMoveTest, EdgeCasesOfTheMove) {
  // One move serves all the cases, so the queries below only read and their order does not matter.
  move(move_of("press"));
  struct Case {
    const char* name;
    const char* query;
    const char* expected;
  };
  // A link survives if both its ends are in the same space afterwards: both moved, neither moved,
  // or the other end was in the team before. Otherwise it is deleted with a tombstone but without
  // a deleted_records row. Records are logged with kNow, while the machine rows of the children
  // keep the original move time.
  const Case cases[] = {
      {"a child changed after the move time stays, without its parent",
       "SELECT org_id || '|' || coalesce(parent_key, 'NULL') FROM equipment_registry WHERE id = 'r-late'",
       "org-1|NULL"},
      {"a child the team already has stays, without its parent",
       "SELECT org_id || '|' || coalesce(parent_key, 'NULL') FROM equipment_registry WHERE id = 'r-known'",
       "org-1|NULL"},
      {"a child that stays is stamped", "SELECT updated_at FROM equipment_registry WHERE id = 'r-late'", kNow},
      {"a moved child keeps its parent", "SELECT parent_key FROM equipment_registry WHERE id = 'r-roller'",
       "press-feed"},
      {"a sub-case three levels down moves", "SELECT org_id FROM investigations WHERE id = 'c-sub3'", kTeam},
      {"a link with one end moving is deleted",
       "SELECT count(*) FROM kb_links WHERE id IN ('l-cross', 'l-cross-back')", "0"},
      {"it leaves no Recently-deleted row", "SELECT count(*) FROM deleted_records", "0"},
      {"its tombstone stays",
       "SELECT group_concat(record_id, ',') FROM (SELECT record_id FROM sync_tombstones "
       "WHERE table_name = 'kb_links' ORDER BY record_id)",
       "l-cross,l-cross-back"},
      {"a link to a node already in the team stays", "SELECT count(*) FROM kb_links WHERE id = 'l-team'", "1"},
      {"links inside the move and outside it stay", "SELECT count(*) FROM kb_links WHERE id IN ('l-inside', 'l-lathe')",
       "2"},
      {"a staying node loses its moving slot",
       "SELECT coalesce(spine_slot_id, 'NULL') || '|' || updated_at FROM kb_nodes WHERE id = 'n-unfiled'",
       "NULL|2026-03-01T09:00:00.000Z"},
      {"a moving node keeps its moving slot", "SELECT spine_slot_id FROM kb_nodes WHERE id = 'n-slot'", "s-press"},
      {"moving rows lose their ontology links",
       "SELECT count(*) FROM kb_nodes WHERE ontology_node_id IS NOT NULL OR id IN (SELECT id FROM kb_documents "
       "WHERE ontology_node_id IS NOT NULL)",
       "0"},
      {"a moving machine loses its possible duplicate that stays",
       "SELECT coalesce(possible_duplicate_of, 'NULL') FROM equipment_registry WHERE id = 'r-press'", "NULL"},
      {"one sync_moves row per moved record", "SELECT count(*) FROM sync_moves WHERE table_name != 'machine'", "25"},
      {"a machine row for each moved child",
       "SELECT group_concat(record_id || '@' || moved_at, ',') FROM (SELECT record_id, moved_at FROM sync_moves "
       "WHERE table_name = 'machine' ORDER BY record_id)",
       "press-feed@2026-02-01T00:00:00.000Z,press-roller@2026-02-01T00:00:00.000Z"},
      {"moved records are stamped now by this computer",
       "SELECT count(*) FROM sync_moves WHERE table_name != 'machine' AND (moved_at != '2026-03-01T09:00:00.000Z' "
       "OR machine_id != 'm-here' OR from_space != 'org-1' OR to_space != '@team')",
       "0"},
      {"every move names the team and the person's role there",
       "SELECT group_concat(DISTINCT space_name || '|' || role) FROM sync_moves", "Fab Team|owner"},
      {"no share temporary table keeps a row",
       "SELECT (SELECT count(*) FROM temp.share_registry) + (SELECT count(*) FROM temp.share_nodes) + "
       "(SELECT count(*) FROM temp.share_cases)",
       "0"},
  };
  // The expected text goes through with_team as well, which leaves values without the placeholder
  // as they are.
  for (const auto& c : cases) EXPECT_EQ(text(c.query), with_team(c.expected)) << c.name;
}

// Runs the two steps of a move directly, for the single key press. Of the 25 rows the whole family
// moves, 6 belong to the feed and the roller, which leaves 19. The removed links are l-cross and
// l-cross-back, and the node left unfiled is n-unfiled.
TEST_F(MachineMoveTest, CrossingLinksAreCountedAndStayingNodesUnfiled) {
  const auto result = run([](db::Connection& c) {
    ShareSelection selection;
    selection.from_space = "org-1";
    selection.machine_keys = R"(["press"])";
    // Rows can be filed under a name instead of the key, so the selection needs the key and the
    // aliases together.
    selection.machine_names = text_array_json(machine_names("press", R"(["Press Alias","Prüfpresse-Ä"])"));
    selection.cutoff = kMoveTime;
    selection.target_space = kTeam;
    // The selection has to come first: move_selected_rows is not handed it and works from the
    // temporary tables filled here.
    select_share_rows(c, selection);
    auto moved = move_selected_rows(c, "org-1", kTeam, "m-here", kNow, TwinRows::Kept);
    // The temporary tables belong to the connection and outlive this step, so a later selection
    // would otherwise find the old rows in them.
    reset_share_temp_tables(c);
    return moved;
  });
  EXPECT_EQ(result.links_removed, 2);
  EXPECT_EQ(result.left_unfiled, 1);
  EXPECT_EQ(result.moved, 19);
}

// With no cutoff, rows later than the move time are taken too. Two keys give two registry rows
// although press-roller is a child of press-feed: the selection does not walk down to children, so
// the caller has to name each key.
TEST_F(MachineMoveTest, WithoutCutoffOrTargetTheSelectionTakesEveryRowFiledUnderTheKeys) {
  const auto selected = run([](db::Connection& c) {
    ShareSelection selection;
    selection.from_space = "org-1";
    selection.machine_keys = R"(["press","press-feed"])";
    selection.machine_names = text_array_json({"press", "feeder"});
    select_share_rows(c, selection);
    std::string out;
    // The text follows the order of share_tables, so reordering that list changes the expected
    // string below.
    for (const auto& pair : share_tables())
      out += std::string(pair.temp) + "=" +
             std::to_string(*c.query_int("SELECT count(*) FROM temp." + std::string(pair.temp))) + " ";
    reset_share_temp_tables(c);
    return out;
  });
  EXPECT_EQ(selected,
            "share_registry=2 share_slots=1 share_ops=1 share_kidx=1 share_sidx=1 share_teach=2 share_docs=3 "
            "share_nodes=8 share_pending=1 share_cases=6 ");
}

// When the team has the same key, the personal row is folded into the team's row and then deleted
// with a tombstone. The higher taught_version wins: 3 against 2 keeps 3, and 3 against 7 keeps 7.
TEST_F(MachineMoveTest, IntoATeamThatHasTheMachineItsRowsMerge) {
  struct Case {
    const char* name;
    int team_taught;
    int kept_taught;
  };
  const Case cases[] = {{"the personal row was taught more", 2, 3}, {"the team's row was taught more", 7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the family back to a known start. The team rows inserted below are committed outside
    // the transaction, so the second case has to delete those of the first before it can insert
    // the same ids again.
    sql("DELETE FROM equipment_registry WHERE org_id = '@team'; DELETE FROM knowledge_indexes WHERE org_id = '@team';"
        "DELETE FROM system_indexes WHERE org_id = '@team'; DELETE FROM sync_moves; DELETE FROM versions;"
        "UPDATE equipment_registry SET org_id = 'org-1' WHERE id = 'r-press';"
        "UPDATE knowledge_indexes SET org_id = 'org-1', content_md = 'Seal leaks.\n\nBearing hums.', "
        "pending_additions_md = 'Check the seal.' WHERE id = 'k-press';"
        "UPDATE system_indexes SET org_id = 'org-1' WHERE id = 'x-press';");
    sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, aliases, taught_version) VALUES "
        "('r-team-press', '@team', 'press', 'Press', '[\"P-1\",\"Press Alias\"]', " +
        std::to_string(c.team_taught) +
        ");"
        "INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, "
        "version) VALUES ('k-team-press', '@team', 'press', 'faults', 'Faults', 'Press', 'Pumps.\n\nSeal leaks.', 4);"
        "INSERT INTO system_indexes (id, org_id, equipment_key, display_name, content_md) VALUES "
        "('x-team-press', '@team', 'press', 'Press', 'Valves.');");
    // The rollback restores the database but not this set, which would still hold the keys of the
    // case before.
    visited.clear();
    run([&](db::Connection& conn) {
      db::Transaction tx(conn);  // rolled back: the next case starts from the family again
      move_machine_to_space(conn, move_of("press"), visited);
      // Reads on the connection that holds the open transaction, since the merged rows are not
      // committed.
      const auto q = [&](const std::string& query) { return conn.query_text(with_team(query)).value_or("<none>"); };
      // The team's aliases come first and keep their order. "Press Alias" is on both sides and
      // appears once, and only the new name is appended.
      EXPECT_EQ(q("SELECT aliases FROM equipment_registry WHERE id = 'r-team-press'"),
                R"(["P-1","Press Alias","Prüfpresse-Ä"])");
      EXPECT_EQ(q("SELECT taught_version FROM equipment_registry WHERE id = 'r-team-press'"),
                std::to_string(c.kept_taught));
      EXPECT_EQ(q("SELECT count(*) FROM equipment_registry WHERE id = 'r-press'"), "0");
      EXPECT_EQ(q("SELECT count(*) FROM sync_tombstones WHERE table_name = 'equipment_registry' AND record_id = "
                  "'r-press'"),
                "1");
      // Texts are joined by paragraph. "Seal leaks." is already in the team's text, so just
      // "Bearing hums." is added. The changed text raises the version from 4 to 5 and leaves one
      // row in versions.
      EXPECT_EQ(q("SELECT content_md || '|' || pending_additions_md || '|' || version FROM knowledge_indexes "
                  "WHERE id = 'k-team-press'"),
                "Pumps.\n\nSeal leaks.\n\nBearing hums.|Check the seal.|5");
      EXPECT_EQ(q("SELECT count(*) FROM versions WHERE record_id = 'k-team-press'"), "1");
      EXPECT_EQ(q("SELECT count(*) FROM knowledge_indexes WHERE id = 'k-press'"), "0");
      EXPECT_EQ(q("SELECT content_md || '|' || version FROM system_indexes WHERE id = 'x-team-press'"),
                "Valves.\n\nHydraulics.|2");
      EXPECT_EQ(q("SELECT count(*) FROM system_indexes WHERE id = 'x-press'"), "0");
      // Merged rows are not moved rows; everything else of the machine moved.
      EXPECT_EQ(q("SELECT count(*) FROM sync_moves WHERE record_id IN ('r-press', 'k-press', 'x-press')"), "0");
      EXPECT_EQ(q("SELECT org_id FROM kb_documents WHERE id = 'd-press'"), kTeam);
      EXPECT_EQ(q("SELECT updated_at FROM equipment_registry WHERE id = 'r-team-press'"), kNow);
    });
  }
}

// Covers a personal space, an unknown id and the source space itself. The move is turned down
// before any key is marked as visited, so the set stays empty.
TEST_F(MachineMoveTest, NothingMovesIntoASpaceThatIsNotATeam) {
  sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('lab-p', 'Lab', 'lab-p', 'personal')");
  for (const char* to : {"lab-p", "nowhere", "org-1"}) {
    visited.clear();
    EXPECT_EQ(move(move_of("press", to)), 0u) << to;
    EXPECT_TRUE(visited.empty()) << to;
  }
  // All six personal machines of the family fixture are still there.
  EXPECT_EQ(count("SELECT count(*) FROM equipment_registry WHERE org_id = 'org-1'"), 6);
  EXPECT_EQ(count("SELECT count(*) FROM sync_moves"), 0);
}

// Each of the two machines is the other's parent. The walk from loop-a reaches loop-b, whose child
// is loop-a again, and has to stop there. The second call finds nothing left to move.
TEST_F(MachineMoveTest, AParentCycleIsMovedOnce) {
  sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, created_at, updated_at, parent_key) "
      "VALUES ('r-a', 'org-1', 'loop-a', 'A', '2026-01-05', '2026-01-05', 'loop-b'), "
      "('r-b', 'org-1', 'loop-b', 'B', '2026-01-05', '2026-01-05', 'loop-a');");
  EXPECT_EQ(move(move_of("loop-a")), 2u);
  EXPECT_EQ(move(move_of("loop-b")), 0u);
  EXPECT_EQ(text("SELECT group_concat(org_id) FROM (SELECT DISTINCT org_id FROM equipment_registry "
                 "WHERE id IN ('r-a', 'r-b'))"),
            kTeam);
  // Only loop-b gets a machine row, because it was reached as a child; loop-a is the machine the
  // move itself names. The inner ORDER BY gives the joined text a fixed order.
  EXPECT_EQ(text("SELECT group_concat(table_name || ':' || record_id, ',') FROM (SELECT table_name, record_id FROM "
                 "sync_moves ORDER BY 1, 2)"),
            "equipment_registry:r-a,equipment_registry:r-b,machine:loop-b");
}

// An unreadable move time must not hold rows back, so t-press-late and r-late go along. r-known
// still stays, because the team having that machine does not depend on time.
TEST_F(MachineMoveTest, AMoveTimeThatDoesNotReadIsLaterThanAnyRow) {
  move(move_of("press", kTeam, "some day"));
  EXPECT_EQ(text("SELECT org_id FROM teaching_events WHERE id = 't-press-late'"), kTeam);
  EXPECT_EQ(text("SELECT org_id FROM equipment_registry WHERE id = 'r-late'"), kTeam);
  EXPECT_EQ(text("SELECT org_id FROM equipment_registry WHERE id = 'r-known'"), "org-1");
}

// The new creation date lies after the move time of 2026-02-01, so this press is taken for a
// machine that the move did not mean. Its child stays too and keeps its parent key, unlike r-late,
// whose parent leaves without it.
TEST_F(MachineMoveTest, AMachineMadeAfterTheMoveStaysWithItsChildren) {
  sql("UPDATE equipment_registry SET created_at = '2026-02-10' WHERE id = 'r-press'");
  move(move_of("press"));
  EXPECT_EQ(text("SELECT org_id FROM equipment_registry WHERE id = 'r-press'"), "org-1");
  EXPECT_EQ(text("SELECT org_id || '|' || parent_key FROM equipment_registry WHERE id = 'r-feed'"), "org-1|press");
  // What was filed under it before the move time went.
  EXPECT_EQ(text("SELECT org_id FROM kb_documents WHERE id = 'd-press'"), kTeam);
  // Its own aliases were not yet known at the move time: only the key names it.
  EXPECT_EQ(text("SELECT org_id FROM investigations WHERE id = 'c-umlaut'"), "org-1");
  EXPECT_EQ(text("SELECT org_id FROM investigations WHERE id = 'c-press'"), kTeam);
}

// team_has_machine accepts an index as proof of a machine, whereas machine_row_exists wants a
// registry row; press-known in the team shows the difference.
TEST_F(MachineMoveTest, TheMachineHelpersOfTheShare) {
  run([](db::Connection& c) {
    EXPECT_EQ(space_kind(c, kTeam), "team");
    EXPECT_EQ(space_kind(c, "org-1"), "personal");
    EXPECT_EQ(space_kind(c, "nowhere"), std::nullopt);
    EXPECT_TRUE(team_has_machine(c, kTeam, "press-known"));  // through its index alone
    EXPECT_FALSE(team_has_machine(c, kTeam, "press"));
    EXPECT_TRUE(machine_row_exists(c, "org-1", "press"));
    EXPECT_FALSE(machine_row_exists(c, kTeam, "press-known"));
    const auto label = team_move_label(c, "org-1", kTeam);
    EXPECT_EQ(label.space_name, "Fab Team");
    EXPECT_EQ(label.role, "owner");
    // With no membership rows the role falls back to "member". An unknown team has no such
    // fallback and raises an error.
    c.exec_batch("DELETE FROM space_members");
    EXPECT_EQ(team_move_label(c, "org-1", kTeam).role, "member");
    EXPECT_THROW(team_move_label(c, "org-1", "nowhere"), AppError);
  });
}

}  // namespace
}  // namespace zelt::sync
