// Sharing a machine family of the personal space into a team space: one
// transaction while no sync runs, every moved machine and record kept for the
// person's other computers, and the team's status told.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/share/mill_family.h"
#include "core/db/slot.h"
#include "core/time.h"
#include "support/test_core.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"

namespace zelt {
namespace {

using testing_mill::at_team;
using testing_mill::kFabTeam;
using testing_mill::kOwn;

// Shares machines through the same calls a client makes and then reads the database directly. Each
// test starts with a new core that holds the mill family data and has the personal space signed
// in.
class ShareMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.setup();
    db::with_database(t->database(), testing_mill::add_mill_spaces);
    sync::set_context_org(*t, std::string(kOwn));
  }

  Answer share(const std::string& key, const std::string& to = kFabTeam) {
    return t.call("space_share_machine",
                  dump_compact(Json{{"args", {{"to_space", to}, {"equipment_key", key}}}}));
  }
  Answer preview(const std::string& key) {
    return t.call("space_share_preview",
                  dump_compact(Json{{"args", {{"to_space", kFabTeam}, {"equipment_key", key}}}}));
  }
  // Gives the text of a refusal. An unexpected success comes back as "ok: " with its value, so a
  // comparison fails with a readable message instead of throwing on a value that is not a string.
  std::string refusal(const Answer& a) { return a.ok ? "ok: " + a.value.dump() : a.value.get<std::string>(); }
  std::string dump() { return db::with_database(t->database(), testing_mill::database_dump); }
  std::string text(const std::string& sql) {
    return db::with_database(t->database(),
                             [&](db::Connection& c) { return c.query_text(at_team(sql)).value_or("<none>"); });
  }
  // The -1 for a query without a value keeps that apart from a real count of 0.
  std::int64_t count(const std::string& sql) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(at_team(sql)).value_or(-1); });
  }
  // Counts only the events that name the team and say that something changed; other sync-status
  // events may occur without disturbing the tests.
  std::size_t team_status_events() {
    std::size_t n = 0;
    for (const auto& e : t.events->events_named("sync-status"))
      if (e.payload.value("space_id", "") == kFabTeam && e.payload.value("changed", false)) ++n;
    return n;
  }

  testing::TestCore t;
};

TEST_F(ShareMachineTest, AFamilyOfThreeMachinesMovesWithEverythingFiledUnderIt) {
  // mill-a is a child, yet the whole family has to move: the share climbs to the root mill and
  // takes mill-b along.
  const Answer before = preview("mill-a");
  ASSERT_TRUE(before.ok) << before.value;
  const Answer shared = share("mill-a");
  ASSERT_TRUE(shared.ok) << shared.value;

  // The preview's counts, but the link to a node already in the team is kept.
  Json expected = before.value;
  // The preview counts l-cross and l-team, as both lead from the mill to a node that does not
  // move. The target of l-team already belongs to the team, so after the share both its ends are
  // there and only l-cross is cut.
  expected["links_removed"] = 1;
  EXPECT_EQ(shared.value.dump(), expected.dump());
  EXPECT_EQ(before.value["links_removed"], 2);

  // Records reach the family in different ways: n-slot through its slot, n-stmt through the alias
  // in its metadata regardless of case, and c-mill-sub through its parent case.
  const std::set<std::string> moving{"equipment_registry:r-mill", "equipment_registry:r-mill-a",
                                     "equipment_registry:r-mill-b", "spine_slots:s-mill",
                                     "knowledge_indexes:k-mill",   "kb_documents:d-mill",
                                     "kb_documents:d-spindle",     "kb_nodes:n-m1",
                                     "kb_nodes:n-m2",              "kb_nodes:n-s1",
                                     "kb_nodes:n-slot",            "kb_nodes:n-stmt",
                                     "investigations:c-mill",      "investigations:c-mill-sub"};
  std::set<std::string> recorded;
  db::with_database(t->database(), [&](db::Connection& c) {
    c.for_each("SELECT table_name, record_id FROM sync_moves WHERE table_name != 'machine'", {},
               [&](db::Statement& s) { recorded.insert(s.text(0) + ":" + s.text(1)); });
    // The record being in sync_moves is not enough; the row itself must now belong to the team,
    // under the id it had before.
    for (const auto& row : moving) {
      const auto colon = row.find(':');
      EXPECT_EQ(c.query_text("SELECT org_id FROM " + row.substr(0, colon) + " WHERE id = ?1",
                             {db::Value(row.substr(colon + 1))})
                    .value_or("<gone>"),
                kFabTeam)
          << row;
    }
  });
  // Comparing whole sets also catches a record that was moved too many, such as the lathe's
  // document or n-unfiled.
  EXPECT_EQ(recorded, moving);
  EXPECT_EQ(text("SELECT group_concat(record_id, ',') FROM (SELECT record_id FROM sync_moves "
                 "WHERE table_name = 'machine' ORDER BY record_id)"),
            "mill,mill-a,mill-b");
  // The rows share one timestamp, taken once for the share. Comparing it with the clock below
  // relies on the test clock standing still meanwhile.
  EXPECT_EQ(count("SELECT count(DISTINCT moved_at) FROM sync_moves"), 1);
  EXPECT_EQ(text("SELECT moved_at FROM sync_moves LIMIT 1"), format_iso_millis(t.clock->now()));
  // The 14 records above and the three machines make 17 rows, and every one must carry both
  // spaces, the team's name and a machine id.
  EXPECT_EQ(count("SELECT count(*) FROM sync_moves WHERE from_space = 'org-1' AND to_space = '@team' "
                  "AND space_name = 'Fab Team' AND machine_id != ''"),
            17);

  // What stays: the lathe's node loses the moved slot, the link across is cut.
  EXPECT_EQ(text("SELECT coalesce(spine_slot_id, 'NULL') || '|' || org_id FROM kb_nodes WHERE id = 'n-unfiled'"),
            "NULL|org-1");
  // l-inside has both ends in the family, and l-team ends up with both in the team, so these two
  // stay.
  EXPECT_EQ(count("SELECT count(*) FROM kb_links WHERE id IN ('l-inside', 'l-team')"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM kb_links WHERE id = 'l-cross'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM equipment_registry WHERE org_id = 'org-1' AND equipment_key = 'lathe'"), 1);
  // The temporary tables live as long as the connection, so rows left in them could be taken into
  // the next share.
  EXPECT_EQ(db::with_database(t->database(), testing_mill::share_temp_rows), 0);

  EXPECT_EQ(team_status_events(), 1u);
  // The root now belongs to the team, so a second look at the family finds nothing in the personal
  // space.
  EXPECT_EQ(refusal(preview("mill")), "This machine is not in your personal space.");
}

TEST_F(ShareMachineTest, AMachineKnownOnlyByItsIndexesKeepsItsEarlierMoveRecord) {
  // Both keys get an older move record to a different team, so the two outcomes can be told apart
  // by to_space and moved_at.
  db::with_database(t->database(), [](db::Connection& c) {
    c.exec_batch(
        "INSERT INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, moved_at, "
        "machine_id) VALUES "
        "('machine', 'nowhere', 'org-1', 'older-team', 'Older', 'member', '2026-01-01T00:00:00.000Z', 'm-old'), "
        "('machine', 'orphan', 'org-1', 'older-team', 'Older', 'member', '2026-01-01T00:00:00.000Z', 'm-old');");
  });
  // The parent of orphan is " nowhere ", which matches the key of k-nowhere once the blanks are
  // trimmed. The index therefore moves with the family, although no registry row has that key.
  const Answer shared = share("orphan");
  ASSERT_TRUE(shared.ok) << shared.value;
  // nowhere has no registry row to move, so its old record stays as it was. orphan has one, and
  // its record is replaced by the new move.
  EXPECT_EQ(text("SELECT to_space || '|' || moved_at FROM sync_moves WHERE table_name = 'machine' "
                 "AND record_id = 'nowhere'"),
            "older-team|2026-01-01T00:00:00.000Z");
  EXPECT_EQ(text("SELECT to_space || '|' || moved_at FROM sync_moves WHERE table_name = 'machine' "
                 "AND record_id = 'orphan'"),
            std::string(kFabTeam) + "|" + format_iso_millis(t.clock->now()));
  EXPECT_EQ(text("SELECT org_id FROM knowledge_indexes WHERE id = 'k-nowhere'"), kFabTeam);
}

TEST_F(ShareMachineTest, RefusedSharesChangeNothing) {
  struct Case {
    const char* story;
    std::string setup;
    std::string key, to;
    std::string sentence;
  };
  // The first case asks for mill-b while the team owns only a machine with the key mill, so the
  // conflict has to be found for the family and not just for the key asked for.
  const Case cases[] = {
      {"the team has a copy", "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES "
                              "('t-mill', '@team', 'mill', 'Mill');",
       "mill-b", kFabTeam,
       "The team already has the Mill family. Joining two machines into one is not possible yet, so they stay in "
       "Personal and the team's copy stays as it is."},
      {"a document is being read",
       "INSERT INTO kb_extraction_jobs (id, org_id, document_id, status) VALUES ('j-1', 'org-1', 'd-solo', 'queued');",
       "solo", kFabTeam, "One of its documents is still being read. Share it once the reading is done."},
      {"into the personal space", "", "solo", kOwn, "Choose a team space to share it with."},
      {"into a space of others", "", "solo", "not-a-space", "This space is not one of yours."},
      {"a machine of no space", "", "press", kFabTeam, "This machine is not in your personal space."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    db::with_database(t->database(), [&](db::Connection& conn) { conn.exec_batch(at_team(c.setup)); });
    // The dump is taken after the setup, so a difference can only come from the refused share.
    const auto before = dump();
    EXPECT_EQ(refusal(share(c.key, c.to)), c.sentence);
    EXPECT_EQ(dump(), before);
    db::with_database(t->database(), [&](db::Connection& conn) {
      // Undoes both setups, whichever case ran. Without it the team's copy or the queued job would
      // still be there for the cases after it.
      conn.exec_batch("DELETE FROM equipment_registry WHERE id = 't-mill'; DELETE FROM kb_extraction_jobs;");
    });
  }
  EXPECT_EQ(team_status_events(), 0u);

  // This comes last because the cases above need a signed-in person to get as far as their own
  // refusals.
  sync::set_context_org(*t, std::nullopt);
  EXPECT_EQ(refusal(share("solo")), "No one is signed in");
}

TEST_F(ShareMachineTest, WhileASyncRunsTheShareIsRefusedAtOnce) {
  const auto before = dump();
  {
    // The returned value holds the sync lock until the block ends. It needs a name: a temporary
    // would be gone at the end of the statement, and the share would go through.
    const auto sync_running = sync::try_begin_sync(*t);
    EXPECT_EQ(refusal(share("mill")), "A sync is running. Share again in a moment.");
    EXPECT_EQ(dump(), before);
  }
  EXPECT_EQ(team_status_events(), 0u);
  // The same request succeeds once the lock is released, so the refusal left nothing behind that
  // blocks a later share.
  EXPECT_TRUE(share("mill").ok);
}

TEST_F(ShareMachineTest, AFailureInTheMiddleRollsEverythingBackAndLetsGoOfTheLockAndTheDatabase) {
  db::with_database(t->database(), [](db::Connection& c) {
    // The trigger aborts the insert of the machine record for mill-a, so the share fails while it
    // is writing its move records.
    c.exec_batch(
        "CREATE TRIGGER stop_the_share BEFORE INSERT ON sync_moves WHEN NEW.table_name = 'machine' "
        "AND NEW.record_id = 'mill-a' BEGIN SELECT RAISE(ABORT, 'stopped by the test'); END;");
  });
  // The dump contains the schema as well, so it has to be taken after the trigger was created.
  const auto before = dump();
  const Answer failed = share("mill");
  ASSERT_FALSE(failed.ok);
  EXPECT_NE(failed.value.get<std::string>().find("stopped by the test"), std::string::npos) << failed.value;
  // The failing statement is not the first write of the share, so an equal dump means that the
  // earlier changes were rolled back too.
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(db::with_database(t->database(), testing_mill::share_temp_rows), 0);
  EXPECT_EQ(team_status_events(), 0u);
  { const auto lock_is_free = sync::try_begin_sync(*t); }

  db::with_database(t->database(), [](db::Connection& c) { c.exec_batch("DROP TRIGGER stop_the_share;"); });
  const Answer shared = share("mill");
  ASSERT_TRUE(shared.ok) << shared.value;
  // The retry must write the full 17 rows: 14 records and three machines, with none missing
  // because of the failed attempt.
  EXPECT_EQ(count("SELECT count(*) FROM sync_moves"), 17);
}

}  // namespace
}  // namespace zelt
