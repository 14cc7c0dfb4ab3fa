/*
 * Checks which deletion records go when a space's are purged, by filling the tables with rows of
 * two teams and the personal space and comparing what is left. The hard part is rows that name no
 * space: link copies and case chats belong to Team A only through a parent, which may be a live
 * row or itself a deleted copy.
 */
#include "team/space_deleted_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/purge_fixture.h"

namespace zelt::team {
namespace {

using testing_purge::kTeamA;
using testing_purge::PurgeDb;

TEST(SpaceDeletedRecordsTest, TheSpacesCopiesGoWithLinksFoundThroughTheirParents) {
  PurgeDb d;
  d.add_other_spaces();
  d.add_team_a_rows();
  // The id starting with 6b1f is Team A's, the one starting with 0c9d Team B's. dl-present-source
  // belongs to Team A through the live node na-1, dl-deleted-target only through na-old, whose
  // copy is purged in the same call. So the deleted parents must be known before their copies are
  // gone.
  d.sql(R"sql(
    INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES
      ('kb_nodes', 'na-old', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', '{"id":"na-old"}'),
      ('kb_links', 'dl-present-source', NULL,
       '{"id":"dl-present-source","source_node_id":"na-1","target_node_id":"nb-1"}'),
      ('kb_links', 'dl-deleted-target', NULL,
       '{"id":"dl-deleted-target","source_node_id":"nb-1","target_node_id":"na-old"}'),
      ('kb_links', 'dl-other', NULL, '{"id":"dl-other","source_node_id":"nb-1","target_node_id":"np-1"}'),
      ('investigations', 'ca-old', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', '{"id":"ca-old"}'),
      ('investigation_links', 'ca-1|kb_nodes|na-1|evidence', NULL, '{"investigation_id":"ca-1"}'),
      ('investigation_links', 'ca-old|kb_nodes|na-1|evidence', NULL, '{"investigation_id":"ca-old"}'),
      ('investigation_links', 'cb-1|kb_nodes|nb-1|evidence', NULL, '{"investigation_id":"cb-1"}'),
      ('kb_nodes', 'np-gone', NULL, '{"id":"np-gone"}');
    INSERT INTO deleted_case_chats (case_id, chat_id) VALUES ('ca-old', 'sa-old');
    INSERT INTO sync_restores (table_name, record_id, restored_at, space_id) VALUES
      ('kb_nodes', 'na-back', '2026-01-05T00:00:00.000Z', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f'),
      ('kb_nodes', 'nb-back', '2026-01-05T00:00:00.000Z', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f');
  )sql");

  d.run([&](db::Connection& c) { purge_space_deleted_records(c, kTeamA); });

  // dl-other joins two nodes outside Team A, and np-gone names no space and has no parent in Team
  // A, so both stay. The gone-* rows come from add_other_spaces.
  EXPECT_EQ(d.rows("SELECT record_id FROM deleted_records ORDER BY record_id"),
            (std::vector<std::string>{"cb-1|kb_nodes|nb-1|evidence", "dl-other", "gone-b1", "gone-pc", "np-gone"}));
  // The pair with ca-old goes although the table has no space in it: the case's deleted copy ties
  // it to Team A.
  EXPECT_EQ(d.rows("SELECT case_id || '|' || chat_id FROM deleted_case_chats"),
            std::vector<std::string>{"gone-pc|sp-old"});
  EXPECT_EQ(d.rows("SELECT record_id FROM sync_restores"), std::vector<std::string>{"nb-back"});
  // The space's live rows are not this step's business.
  EXPECT_EQ(d.count("SELECT count(*) FROM kb_nodes WHERE id = 'na-1'"), 1);
}

}  // namespace
}  // namespace zelt::team
