/*
 * Purges spaces from a database that holds two teams and a personal space, and checks that one
 * space's rows and sync bookkeeping go while the others' stay exactly as they were.
 * rows_of_space() counts the synced tables through their own filters, and OtherTraces snapshots
 * the bookkeeping tables so that they can be compared after the purge. The full purge works in two
 * steps, knowledge first and then cases and chats; the tests run the first alone, break the
 * second, and repeat the whole.
 */
#include "sync/purge/space_purge.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/error.h"
#include "core/files.h"
#include "sync/space/team_spaces.h"
#include "sync/tables/synced_tables.h"
#include "team/purge_fixture.h"

namespace zelt::team {
namespace {

using testing_purge::kAllCaseChats;
using testing_purge::kAllDeletedRecords;
using testing_purge::kAllTombstones;
using testing_purge::kTeamA;
using testing_purge::kTeamB;
using testing_purge::PurgeDb;

constexpr const char* kAllSeen = "SELECT table_name, record_id, ts, space_id FROM sync_seen ORDER BY 1, 2";
constexpr const char* kAllConflicts = "SELECT id, space_id FROM sync_conflicts ORDER BY id";

// The space's rows of every synced table, counted with the table's own filter.
std::map<std::string, std::int64_t> rows_of_space(PurgeDb& d, const std::string& space) {
  // Tables without rows are listed with zero, so maps from two moments can be compared whole.
  std::map<std::string, std::int64_t> out;
  d.run([&](db::Connection& c) {
    for (const auto& table : sync::synced_tables())
      out[std::string(table.table)] = *c.query_int(
          fmt::format("SELECT count(*) FROM {} WHERE {}", table.table, table.space_filter()), {db::Value(space)});
  });
  return out;
}

// What another space's purge must leave exactly as it was.
struct OtherTraces {
  // Reads the tables on construction, so the place where a test creates it decides what counts as
  // "before".
  explicit OtherTraces(PurgeDb& d)
      : tombstones(d.rows(kAllTombstones)),
        deleted_records(d.rows(kAllDeletedRecords)),
        case_chats(d.rows(kAllCaseChats)),
        seen(d.rows(kAllSeen)),
        conflicts(d.rows(kAllConflicts)) {}
  std::vector<std::string> tombstones, deleted_records, case_chats, seen, conflicts;
};

void expect_only_other_traces(PurgeDb& d, const OtherTraces& before) {
  EXPECT_EQ(d.rows(kAllTombstones), before.tombstones);
  EXPECT_EQ(d.rows(kAllDeletedRecords), before.deleted_records);
  EXPECT_EQ(d.rows(kAllCaseChats), before.case_chats);
  EXPECT_EQ(d.rows(kAllSeen), before.seen);
  EXPECT_EQ(d.rows(kAllConflicts), before.conflicts);
}

TEST(SpacePurgeTest, ATeamSpaceLeavesWithItsBookkeepingAndOtherSpacesKeepTheirTraces) {
  PurgeDb d;
  d.add_other_spaces();
  // Taken before Team A's rows and traces are added: the purge has to bring these tables back to
  // precisely this state.
  const OtherTraces others(d);
  const auto other_rows = rows_of_space(d, kTeamB);
  d.add_team_a_rows();
  d.add_team_a_traces();
  const auto rows_before = rows_of_space(d, kTeamA);
  // Each synced table must hold a Team A row at the start, or finding zero afterwards would prove
  // nothing. A newly synced table therefore needs a row in add_team_a_rows too.
  for (const auto& [table, n] : rows_before) EXPECT_GT(n, 0) << table;

  const auto counts = d.run([&](db::Connection& c) { return sync::purge_space_rows(c, kTeamA, d.t.data_dir); });

  sync::PurgeCounts expected(rows_before.begin(), rows_before.end());
  // The counts carry one key beyond the synced tables. It is zero here because the test creates no
  // workspace files.
  expected["workspace"] = 0;
  EXPECT_EQ(counts, expected);
  for (const auto& [table, n] : rows_of_space(d, kTeamA)) EXPECT_EQ(n, 0) << table;
  EXPECT_EQ(rows_of_space(d, kTeamB), other_rows);
  // Its own tombstones (its space id, claimed through its seen marks, its case
  // links), seen marks with the workspace's, and conflicts go; nothing is added.
  expect_only_other_traces(d, others);
  // The purge keeps helper data in temp tables, which live as long as the connection. Rows left
  // there could mislead the next purge on it.
  EXPECT_EQ(d.temp_rows("deletions_before"), 0);
  EXPECT_EQ(d.temp_rows("kept_cases"), 0);
}

TEST(SpacePurgeTest, ASpaceWithoutRowsCountsZeroEverywhere) {
  PurgeDb d;
  d.add_other_spaces();
  const OtherTraces others(d);
  const auto counts = d.run([&](db::Connection& c) { return sync::purge_space_rows(c, kTeamA, d.t.data_dir); });
  // One entry per synced table, plus "workspace".
  EXPECT_EQ(counts.size(), sync::synced_tables().size() + 1);
  for (const auto& [key, n] : counts) EXPECT_EQ(n, 0) << key;
  expect_only_other_traces(d, others);
}

TEST(SpacePurgeTest, ThePersonalSpaceOwnsRowsWithoutASpace) {
  PurgeDb d;
  d.add_team_a_rows();
  d.add_team_a_traces();
  d.add_other_spaces();
  d.sql(R"sql(
    INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES ('ep-1', 'np-free', x'01', 'chunk');
    INSERT INTO kb_reviews (id, node_id, reviewer_id, action) VALUES ('rp-1', 'np-free', 'user-1', 'approve');
  )sql");
  // A folder and a file inside the personal workspace; each counts, which gives the 2 expected for
  // "workspace" below.
  create_dirs(d.t.data_dir / "workspace" / "org-1" / "notes");
  write_file_atomic(d.t.data_dir / "workspace" / "org-1" / "p.md", "mine");
  const auto team_rows = rows_of_space(d, kTeamA);
  // Both teams' marks are remembered by their space id. Personal marks have none, and those are
  // the ones that must be gone at the end.
  const auto team_seen = d.rows(std::string("SELECT table_name, record_id FROM sync_seen WHERE space_id = '") + kTeamA +
                                "' OR space_id = '" + kTeamB + "' ORDER BY 1, 2");
  // The personal workspace is marked under the bare key and a team's under a key with its id, so
  // purging one cannot hit the other's marks.
  d.run([&](db::Connection& c) {
    EXPECT_EQ(sync::workspace_seen_key(c, "org-1"), "workspace");
    EXPECT_EQ(sync::workspace_seen_key(c, kTeamA), std::string("workspace@") + kTeamA);
  });

  const auto counts = d.run([&](db::Connection& c) { return sync::purge_space_rows(c, "org-1", d.t.data_dir); });

  EXPECT_EQ(counts.at("kb_nodes"), 2);  // np-1 and the space-less np-free
  EXPECT_EQ(counts.at("kb_links"), 1);
  EXPECT_EQ(counts.at("kb_embeddings"), 1);
  EXPECT_EQ(counts.at("kb_reviews"), 1);
  EXPECT_EQ(counts.at("workspace"), 2);
  EXPECT_EQ(d.count("SELECT count(*) FROM kb_nodes WHERE org_id IS NULL OR org_id = 'org-1'"), 0);
  EXPECT_EQ(rows_of_space(d, kTeamA), team_rows);
  // Space-less tombstones that no team space claims were the personal space's.
  EXPECT_EQ(d.rows("SELECT record_id FROM sync_tombstones ORDER BY 1"),
            (std::vector<std::string>{"ca-1|kb_nodes|old|evidence", "ca-seen|kb_nodes|old|evidence",
                                      "cb-1|kb_nodes|old|evidence", "gone-a1", "gone-a2", "gone-b1", "gone-b2"}));
  EXPECT_EQ(d.count("SELECT count(*) FROM sync_seen WHERE space_id IS NULL"), 0);
  EXPECT_EQ(d.rows("SELECT table_name, record_id FROM sync_seen ORDER BY 1, 2"), team_seen);
  // A conflict that belongs to either team survives the purge of the personal space.
  EXPECT_EQ(d.rows(kAllConflicts),
            (std::vector<std::string>{"cf-a|" + std::string(kTeamA), "cf-b|" + std::string(kTeamB)}));
}

TEST(SpacePurgeTest, TheKnowledgePurgeAloneLeavesCasesChatsAndProfiles) {
  PurgeDb d;
  d.add_other_spaces();
  d.add_team_a_rows();
  d.add_team_a_traces();
  const auto before = rows_of_space(d, kTeamA);
  const auto deleted_before = d.rows(kAllDeletedRecords);

  const auto counts = d.run([&](db::Connection& c) { return sync::purge_space_knowledge_rows(c, kTeamA); });

  const auto after = rows_of_space(d, kTeamA);
  // Counted along the way, so that the size check after the loop can rule out extra keys such as
  // "workspace".
  std::size_t knowledge_tables = 0;
  for (const auto& table : sync::synced_tables()) {
    const std::string name(table.table);
    if (table.knowledge_filter) {
      ++knowledge_tables;
      EXPECT_EQ(after.at(name), 0) << name;
      EXPECT_EQ(counts.at(name), before.at(name)) << name;
    } else {
      // Tables outside the knowledge part keep their rows and are missing from the counts, not
      // listed as zero.
      EXPECT_EQ(after.at(name), before.at(name)) << name;
      EXPECT_FALSE(counts.contains(name)) << name;
    }
  }
  EXPECT_EQ(counts.size(), knowledge_tables);
  // The knowledge tombstones and seen marks of the space go; its case links' and chats' stay.
  EXPECT_EQ(d.count("SELECT count(*) FROM sync_tombstones WHERE record_id IN ('gone-a1', 'gone-a2')"), 0);
  // Two tombstones of case links remain, for ca-1 and ca-seen, because cases are not part of this
  // purge.
  EXPECT_EQ(d.count("SELECT count(*) FROM sync_tombstones WHERE record_id LIKE 'ca-%'"), 2);
  EXPECT_EQ(d.rows(std::string("SELECT table_name FROM sync_seen WHERE space_id = '") + kTeamA + "' ORDER BY 1"),
            (std::vector<std::string>{"chat_sessions", "investigations", std::string("workspace@") + kTeamA}));
  // These rows were live until the purge deleted them. A tombstone for one of them would mean that
  // the purge had recorded its own work as a deletion.
  EXPECT_EQ(d.count("SELECT count(*) FROM sync_tombstones WHERE record_id IN ('na-1', 'doc-a', 'la-1')"), 0);
  EXPECT_EQ(d.rows(kAllDeletedRecords), deleted_before);
}

// The case ca-1 of Team A is also used by a chat of Team B. It survives the purge only if a record
// folder is given and holds a regular file for the case; in the other three stories the case goes
// and the chat loses its pointer.
TEST(SpacePurgeTest, ACaseThatAnotherSpacesChatPointsToStaysOnlyWithItsRecordFile) {
  enum class File { None, Regular, Link };
  struct Case {
    const char* story;
    bool record_folder;
    File file;
    bool stays;
  };
  const Case cases[] = {
      {"its record file is in the record folder", true, File::Regular, true},
      {"no record folder is given", false, File::None, false},
      {"the record folder lacks its file", true, File::None, false},
      {"its record file is a link to a real file", true, File::Link, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    PurgeDb d;
    d.add_other_spaces();
    d.add_team_a_rows();
    // The chat is what may hold the case back. The added link gives ca-1 a second row in
    // investigation_links, which must go even when the case itself stays.
    d.sql(R"sql(
      INSERT INTO chat_sessions (id, user_id, org_id, investigation_id)
        VALUES ('sb-2', 'user-1', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f', 'ca-1');
      INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role)
        VALUES ('ca-1', 'kb_nodes', 'nb-1', 'evidence');
    )sql");
    // Here the snapshot follows Team A's rows, as no traces of Team A are added; the purge must
    // leave the bookkeeping untouched.
    const OtherTraces others(d);
    zelt::testing::TempDir tree;
    const auto file = tree.path() / "records" / "investigations" / "ca-1.json";
    create_dirs(file.parent_path());
    if (c.file == File::Regular) write_file_atomic(file, "{}");
    // The target exists and has the same content as in the regular case, so being a link is the
    // sole reason for the file not to count.
    if (c.file == File::Link) {
      write_file_atomic(tree.path() / "elsewhere.json", "{}");
      std::filesystem::create_symlink(tree.path() / "elsewhere.json", file);
    }
    std::optional<std::filesystem::path> folder;
    // Left empty in the second story, which tells the purge that there is no record folder, as
    // opposed to one that lacks the file.
    if (c.record_folder) folder = tree.path();

    const auto counts =
        d.run([&](db::Connection& conn) { return sync::purge_space_rows(conn, kTeamA, d.t.data_dir, folder); });

    EXPECT_EQ(d.count("SELECT count(*) FROM investigations WHERE id = 'ca-1'"), c.stays ? 1 : 0);
    // The count covers rows really deleted, so a case that stays adds nothing.
    EXPECT_EQ(counts.at("investigations"), c.stays ? 0 : 1);
    EXPECT_EQ(counts.at("investigation_links"), 2);
    EXPECT_EQ(d.count("SELECT count(*) FROM investigation_links"), 0);
    // The other space's chat stays either way, pointing to the case while it is there.
    EXPECT_EQ(d.rows("SELECT coalesce(investigation_id, '-') FROM chat_sessions WHERE id = 'sb-2'"),
              std::vector<std::string>{c.stays ? "ca-1" : "-"});
    expect_only_other_traces(d, others);
    EXPECT_EQ(d.temp_rows("kept_cases"), 0);
  }
}

// The trigger stops the second step. Its changes are rolled back as a whole, while the knowledge
// step before it is already committed, so the database is left half purged in a way that another
// run can finish.
TEST(SpacePurgeTest, AFailureAmongCasesAndChatsKeepsThemAndASecondRunCompletes) {
  PurgeDb d;
  d.add_other_spaces();
  const OtherTraces others(d);
  d.add_team_a_rows();
  d.add_team_a_traces();
  const auto before = rows_of_space(d, kTeamA);
  d.sql(
      "CREATE TRIGGER refuse_chat_delete BEFORE DELETE ON chat_sessions BEGIN "
      "SELECT RAISE(ABORT, 'chat delete refused'); END;");

  try {
    d.run([&](db::Connection& c) { return sync::purge_space_rows(c, kTeamA, d.t.data_dir); });
    // Reached only when nothing was thrown; without it a purge that ignored the trigger would pass
    // this part.
    ADD_FAILURE() << "the purge went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Database);
    EXPECT_NE(e.display().find("chat delete refused"), std::string::npos) << e.display();
  }

  const auto after = rows_of_space(d, kTeamA);
  for (const auto& table : sync::synced_tables()) {
    const std::string name(table.table);
    // Knowledge tables are empty by now, and the others have every row they had before the failed
    // step.
    EXPECT_EQ(after.at(name), table.knowledge_filter ? 0 : before.at(name)) << name;
  }
  // The knowledge tombstones of the space went with the committed first step;
  // no trace of either step is left.
  auto tombstones = others.tombstones;
  // The tombstones of Team A's case links belong to the step that was rolled back, so they are
  // still there beside those of the other spaces.
  tombstones.push_back("investigation_links|ca-1|kb_nodes|old|evidence|2026-01-02T00:00:00.000Z|-|0|-");
  tombstones.push_back("investigation_links|ca-seen|kb_nodes|old|evidence|2026-01-02T00:00:00.000Z|-|0|-");
  // The two were added at the end, so the list is sorted again to line up with the query's rows.
  std::sort(tombstones.begin(), tombstones.end());
  EXPECT_EQ(d.rows(kAllTombstones), tombstones);
  EXPECT_EQ(d.rows(kAllDeletedRecords), others.deleted_records);
  EXPECT_EQ(d.rows(kAllCaseChats), others.case_chats);
  // The helper tables must be empty after a failure as well, since the second run uses the same
  // database.
  EXPECT_EQ(d.temp_rows("deletions_before"), 0);
  EXPECT_EQ(d.temp_rows("kept_cases"), 0);

  d.sql("DROP TRIGGER refuse_chat_delete;");
  const auto counts = d.run([&](db::Connection& c) { return sync::purge_space_rows(c, kTeamA, d.t.data_dir); });
  // The first run already took the nodes, so the second finds none, while the chat it failed on is
  // counted now.
  EXPECT_EQ(counts.at("kb_nodes"), 0);
  EXPECT_EQ(counts.at("chat_sessions"), 1);
  for (const auto& [table, n] : rows_of_space(d, kTeamA)) EXPECT_EQ(n, 0) << table;
  expect_only_other_traces(d, others);
}

}  // namespace
}  // namespace zelt::team
