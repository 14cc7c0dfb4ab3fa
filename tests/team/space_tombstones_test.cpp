/*
 * Checks which deletion records and sync marks are removed when a space, or one table of it, is
 * cleared. Each test fills a new PurgeDb, makes one call inside run, and then reads the tables
 * back as sorted id lists. Tombstones may carry no space of their own, so the expected lists show
 * which ones count as belonging to the cleared space. Everything that stays is compared as well,
 * so a call that removes too much fails just like one that removes too little.
 */
#include "sync/purge/space_tombstones.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "team/purge_fixture.h"

namespace zelt::team {
namespace {

using testing_purge::kTeamA;
using testing_purge::kTeamB;
using testing_purge::PurgeDb;

constexpr const char* kTombstoneIds = "SELECT record_id FROM sync_tombstones ORDER BY record_id";

// The three runs without a table split the nine tombstones with no overlap: team A takes ca-1,
// ca-seen, gone-a1 and gone-a2, team B takes cb-1, gone-b1 and gone-b2, and the personal space
// takes gone-p1 and gone-p2. Limited to kb_nodes, team A takes only gone-a1. The link tombstones
// stay there although kb_nodes is part of their ids, because the table filter does not look inside
// the id.
TEST(SpaceTombstonesTest, TombstonesWithoutASpaceAreAttributedThroughSeenMarksAndCaseKeys) {
  struct Case {
    const char* story;
    std::string space;
    std::optional<std::string> table;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"team A: its own, the seen one, the links of a present and of a seen case",
       kTeamA,
       std::nullopt,
       {"cb-1|kb_nodes|old|evidence", "gone-b1", "gone-b2", "gone-p1", "gone-p2"}},
      {"team A, one table",
       kTeamA,
       "kb_nodes",
       {"ca-1|kb_nodes|old|evidence", "ca-seen|kb_nodes|old|evidence", "cb-1|kb_nodes|old|evidence", "gone-a2",
        "gone-b1", "gone-b2", "gone-p1", "gone-p2"}},
      {"team B",
       kTeamB,
       std::nullopt,
       {"ca-1|kb_nodes|old|evidence", "ca-seen|kb_nodes|old|evidence", "gone-a1", "gone-a2", "gone-p1", "gone-p2"}},
      {"the personal space: its own and what no team space claims",
       "org-1",
       std::nullopt,
       {"ca-1|kb_nodes|old|evidence", "ca-seen|kb_nodes|old|evidence", "cb-1|kb_nodes|old|evidence", "gone-a1",
        "gone-a2", "gone-b1", "gone-b2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    // A new database for each case, since the call deletes rows the next case expects to find.
    PurgeDb d;
    d.add_team_a_rows();
    d.add_team_a_traces();
    d.add_other_spaces();
    d.run([&](db::Connection& conn) {
      if (c.table)
        sync::delete_space_tombstones(conn, c.space, *c.table);
      else
        sync::delete_space_tombstones(conn, c.space);
    });
    EXPECT_EQ(d.rows(kTombstoneIds), c.left);
  }
}

// Clearing removes the table's seen rows for one space along with its tombstones: na-1 goes for
// team A and np-1 for the personal space. gone-b2 and nb-1 stay in both cases because they belong
// to neither.
TEST(SpaceTombstonesTest, ClearingATablesMarksTakesTheSpacesTombstonesAndSeenRows) {
  struct Case {
    const char* story;
    std::string space;
    std::vector<std::string> seen_left;
    std::vector<std::string> tombstones_gone;
  };
  const std::vector<Case> cases = {
      {"team A", kTeamA, {"gone-b2", "nb-1", "np-1"}, {"gone-a1"}},
      {"the personal space, whose seen rows carry no space", "org-1", {"gone-b2", "na-1", "nb-1"}, {"gone-p1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    PurgeDb d;
    d.add_team_a_rows();
    d.add_team_a_traces();
    d.add_other_spaces();
    // Read before the call, so the expected list is this state minus tombstones_gone and does not
    // depend on how many tombstones the fixture adds.
    const auto tombstones = d.rows(kTombstoneIds);
    d.run([&](db::Connection& conn) { sync::clear_table_sync_marks(conn, c.space, "kb_nodes"); });
    EXPECT_EQ(d.rows("SELECT record_id FROM sync_seen WHERE table_name = 'kb_nodes' ORDER BY 1"), c.seen_left);
    std::vector<std::string> expected;
    for (const auto& id : tombstones)
      if (std::find(c.tombstones_gone.begin(), c.tombstones_gone.end(), id) == c.tombstones_gone.end())
        expected.push_back(id);
    EXPECT_EQ(d.rows(kTombstoneIds), expected);
    // Other tables' seen rows stay.
    EXPECT_EQ(d.count("SELECT count(*) FROM sync_seen WHERE table_name <> 'kb_nodes'"), 6);
  }
}

// Both tombstones have a NULL space, so the rows in sync_bundle_sent are what ties bundled-a to
// team A and bundled-b to team B.
TEST(SpaceTombstonesTest, WhatBundlesSentCountsAsTheSpacesOwn) {
  PurgeDb d;
  d.sql(R"(
      INSERT INTO sync_tombstones (table_name, record_id, space_id) VALUES
        ('kb_nodes', 'bundled-a', NULL), ('kb_nodes', 'bundled-b', NULL);
      INSERT INTO sync_bundle_sent (table_name, record_id, space_id) VALUES
        ('kb_nodes', 'bundled-a', ')" + std::string(kTeamA) + R"('), ('kb_nodes', 'bundled-b', ')" +
        std::string(kTeamB) + R"('), ('kb_links', 'link-a', ')" + std::string(kTeamA) + R"(');)");
  d.run([&](db::Connection& conn) { sync::clear_table_sync_marks(conn, kTeamA, "kb_nodes"); });
  EXPECT_EQ(d.rows(kTombstoneIds), std::vector<std::string>{"bundled-b"});
  // The sent rows are cleared by space and table together: bundled-b stays for its space, link-a
  // for its table.
  EXPECT_EQ(d.rows("SELECT record_id FROM sync_bundle_sent ORDER BY record_id"),
            (std::vector<std::string>{"bundled-b", "link-a"}));
}

}  // namespace
}  // namespace zelt::team
