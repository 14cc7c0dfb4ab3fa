// A machine the person moved into a team space on one computer leaves the
// personal space on their other computer too, with its knowledge, when that
// computer imports the personal space.
#include <gtest/gtest.h>

#include <set>

#include "core/error.h"
#include "core/files.h"
#include "sync/space/share/machine_move.h"
#include "sync/space/share/press_family.h"
#include "sync/two_computers.h"

namespace zelt::sync {
namespace {

using testing_share::kTeam;
using testing_share::with_team;
using testing_sync::Computer;

// Computer A has the press family and the team; B took the family from A's
// export and then taught the press something of its own before the move, and
// something after it. Then A moves the press into the team, now: of its
// children only press-known stays, as the team knows it already.
struct MachineMoveTwoComputers : ::testing::Test {
  void SetUp() override {
    create_dirs(folder);
    db::with_database(a.t->database(), [](db::Connection& c) {
      testing_share::add_team_space(c);
      testing_share::add_press_family(c);
    });
    a.export_to(folder);
    b.import_from(folder);
    ASSERT_EQ(b.query_text("SELECT org_id FROM equipment_registry WHERE id = 'r-press'"), "org-1");
    b.sql("INSERT INTO teaching_events (id, org_id, equipment_key, kind, payload, created_at) VALUES "
          "('t-b-before', 'org-1', 'press', 'note', '{}', '2026-02-20T00:00:00.000Z'), "
          "('t-b-after', 'org-1', 'press', 'note', '{}', '2026-03-05T00:00:00.000Z');");

    // As the share does: the machine with its family moves and is recorded as moved.
    const auto now = format_iso_millis(a.t.clock->now());
    db::with_database(a.t->database(), [&](db::Connection& c) {
      db::Transaction tx(c);
      std::set<std::string> moved;
      move_machine_to_space(c, {"org-1", kTeam, "press", now, "m-a", now}, moved);
      c.run("INSERT INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, moved_at, "
            "machine_id) VALUES ('machine', 'press', 'org-1', ?1, 'Fab Team', 'owner', ?2, 'm-a')",
            {db::Value(kTeam), db::Value(now)});
      tx.commit();
    });
    a.export_to(folder);
  }

  Computer a{"m-a"};
  Computer b{"m-b"};
  zelt::testing::TempDir shared;
  std::filesystem::path folder = shared / "tree";
};

TEST_F(MachineMoveTwoComputers, AReceivedMachineMoveTakesTheMachineWithItsKnowledgeIntoTheTeam) {
  const auto report = b.import_from(folder);
  EXPECT_GT(report.moved_here, 0u);
  struct Case {
    const char* what;
    const char* query;
    const char* expected;
  };
  const Case cases[] = {
      {"the team space is made here", "SELECT kind || '|' || name FROM organizations WHERE id = '@team'",
       "team|Fab Team"},
      {"the machine and its family",
       "SELECT group_concat(equipment_key, ',') FROM (SELECT equipment_key FROM equipment_registry "
       "WHERE org_id = '@team' ORDER BY 1)",
       "press,press-feed,press-late,press-roller"},
      {"the children that stayed on A stay here",
       "SELECT group_concat(equipment_key || ':' || coalesce(parent_key, 'NULL'), ',') FROM (SELECT equipment_key, "
       "parent_key FROM equipment_registry WHERE org_id = 'org-1' ORDER BY 1)",
       "lathe:NULL,press-known:NULL"},
      {"its manual and knowledge", "SELECT org_id FROM kb_nodes WHERE id = 'n-press-1'", "@team"},
      {"its cases at any depth", "SELECT org_id FROM investigations WHERE id = 'c-sub3'", "@team"},
      {"what B taught before the move goes too", "SELECT org_id FROM teaching_events WHERE id = 't-b-before'",
       "@team"},
      {"and is recorded as moved for B's own export",
       "SELECT to_space || '|' || machine_id FROM sync_moves WHERE record_id = 't-b-before'", "@team|m-b"},
      {"what B taught after the move stays", "SELECT org_id FROM teaching_events WHERE id = 't-b-after'", "org-1"},
      {"no share temporary table keeps a row", "SELECT count(*) FROM temp.share_teach", "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(b.query_text(with_team(c.query)).value_or("<none>"), with_team(c.expected)) << c.what;
}

TEST_F(MachineMoveTwoComputers, AStatementThatFailsInTheImportRollsTheMoveBackWithTheRest) {
  b.sql("CREATE TRIGGER refuse_move BEFORE UPDATE OF org_id ON teaching_events WHEN NEW.id = 't-b-before' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(b.import_from(folder), AppError);
  EXPECT_EQ(b.query_text("SELECT group_concat(DISTINCT org_id) FROM equipment_registry"), "org-1");
  EXPECT_EQ(b.query_text("SELECT org_id FROM kb_nodes WHERE id = 'n-press-1'"), "org-1");
  EXPECT_EQ(b.query_int("SELECT count(*) FROM organizations WHERE id = '" + std::string(kTeam) + "'"), 0);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM sync_moves"), 0);
  EXPECT_EQ(b.query_text("SELECT coalesce(parent_key, 'NULL') FROM equipment_registry WHERE id = 'r-known'"), "press");
}

}  // namespace
}  // namespace zelt::sync
