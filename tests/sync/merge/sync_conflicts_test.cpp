/*
 * Follows a record that changed on two computers through to the stored result. The first test
 * checks the row that record_conflict writes, and the second runs the whole sequence: read the
 * local row, compare, decide, load the base, merge, record the conflict and write the merged row.
 * The order matters, because the decision needs the seen stamp and the unmerged local row, and the
 * conflict entry must hold both sides as they were before the merge.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "core/time.h"
#include "sync/tree/record_files.h"
#include "sync/merge/record_merge.h"
#include "sync/tables/record_key.h"
#include "sync/tree/record_reads.h"
#include "sync/tables/row_access.h"
#include "sync/merge/row_upsert.h"
#include "sync/merge/sync_conflicts.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

TEST(SyncConflictsTest, StoresTheLosingSide) {
  testing::TestCore t;
  t.setup();
  const auto& nodes = *find_synced_table("kb_nodes");
  db::with_database(t->database(), [&](db::Connection& c) {
    // The title is given before the id, yet the stored JSON has the names in ascending order.
    record_conflict(c, *t.clock, "org-1", nodes, "n-1", KeptSide::Remote, Json{{"title", "L"}, {"id", "n-1"}},
                    Json{{"title", "R"}, {"id", "n-1"}}, "machine-b", std::nullopt);
    // This entry passes a column list and the one above passes none, which is stored as NULL
    // rather than as an empty list.
    record_conflict(c, *t.clock, "org-1", nodes, "n-2", KeptSide::Local, Json::object(), Json::object(), "machine-b",
                    std::vector<std::string>{"content", "title"});
    // Sorting by record_id makes n-1 the first row and n-2 the second, whatever their generated
    // ids are.
    auto st = c.prepare(
        "SELECT table_name, record_id, kept, local_json, remote_json, remote_machine, created_at, space_id, "
        "fields_json, resolved_at, length(id) FROM sync_conflicts ORDER BY record_id");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "kb_nodes");
    EXPECT_EQ(st.text(1), "n-1");
    EXPECT_EQ(st.text(2), "remote");
    EXPECT_EQ(st.text(3), R"({"id":"n-1","title":"L"})");
    EXPECT_EQ(st.text(4), R"({"id":"n-1","title":"R"})");
    EXPECT_EQ(st.text(5), "machine-b");
    // Holds because the test clock stands still between the write and this check.
    EXPECT_EQ(st.text(6), format_iso_millis(t.clock->now()));
    EXPECT_EQ(st.text(7), "org-1");
    EXPECT_TRUE(st.is_null(8));
    EXPECT_TRUE(st.is_null(9));
    EXPECT_EQ(st.integer(10), 36);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(2), "local");
    EXPECT_EQ(st.text(8), R"(["content","title"])");
  });
}

// One incoming record that both computers changed since the last sync, decided
// and merged in the order the per-table import uses.
TEST(SyncConflictsTest, BothChangedWithABaseKeepsLocalAndListsTheColumns) {
  testing::TestCore t;
  t.setup();
  testing::TempDir base_tree;
  const auto& nodes = *find_synced_table("kb_nodes");
  const Json base_row = {{"id", "n-1"}, {"node_type", "fact"}, {"title", "Pump"}, {"content", "Old"},
                         {"status", "draft"}, {"updated_at", "2026-01-01T10:00:00.000Z"}};
  // The base is the record as of the last sync, stored at the same relative path that the base
  // reader looks up below.
  const auto base_file = base_tree.path() / record_file_path("kb_nodes", "n-1");
  // The record path has folders of its own, which must exist before the file is written.
  create_dirs(base_file.parent_path());
  write_file_atomic(base_file, write_record_json(Record{"kb_nodes", "n-1", "2026-01-01T10:00:00.000Z", "a", base_row}));

  db::with_database(t->database(), [&](db::Connection& c) {
    // Against the base, the local side changed title and content and left status at 'draft'.
    c.run("INSERT INTO kb_nodes (id, node_type, title, content, status, updated_at) VALUES "
          "('n-1', 'fact', 'Pump (local)', 'Mine', 'draft', '2026-01-03T10:00:00.000Z')");
    // The seen stamp equals the base's, which marks the base row as the last state both sides
    // agreed on.
    c.run("INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('kb_nodes', 'n-1', '2026-01-01T10:00:00.000Z')");

    Json incoming = base_row;
    incoming["content"] = "Theirs";
    incoming["status"] = "approved";
    // January 2 lies between the seen stamp of January 1 and the local stamp of January 3, so the
    // local row wins but the incoming one has also changed. That gives KeepLocal with the conflict
    // flag.
    incoming["updated_at"] = "2026-01-02T10:00:00.000Z";

    auto local = read_row_json(c, nodes, incoming);
    ASSERT_TRUE(local);
    auto columns = present_columns(incoming, c.table_columns("kb_nodes"));
    const bool equal = rows_equal(local, columns, nodes.local_only_columns, incoming);
    auto decision = decide_record_merge(true, true, equal, std::string(incoming["updated_at"]),
                                        record_stamp(nodes, *local), read_seen_stamp(c, "kb_nodes", "n-1"));
    ASSERT_EQ(decision, (MergeDecision{MergeOutcome::KeepLocal, true}));

    auto base = read_record_file(folder_base_reader(base_tree.path()), nodes, "n-1");
    // The last argument is false because the decision kept the local side, so content, changed on
    // both sides, stays "Mine".
    auto merged = merge_row_fields(nodes, base, *local, incoming, false);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->conflicts, std::vector<std::string>{"content"});
    EXPECT_EQ(merged->row["title"], "Pump (local)");
    EXPECT_EQ(merged->row["status"], "approved");
    EXPECT_EQ(merged->row["content"], "Mine");

    // Passes the unmerged rows, so the incoming content "Theirs" is still on record after the
    // merge drops it.
    record_conflict(c, *t.clock, "org-1", nodes, "n-1", KeptSide::Local, *local, incoming, "a", merged->conflicts);
    // The merge leaves the local stamp in place, but the row now also holds the incoming status
    // and matches neither side, so it gets a stamp of its own.
    merged->row["updated_at"] = format_iso_millis(t.clock->now());
    upsert_row(c, nodes, merged->row, present_columns(merged->row, c.table_columns("kb_nodes")));

    EXPECT_EQ(c.query_text("SELECT kept || ' ' || fields_json FROM sync_conflicts"), R"(local ["content"])");
    EXPECT_EQ(c.query_text("SELECT title || '/' || content || '/' || status FROM kb_nodes"), "Pump (local)/Mine/approved");
  });
}

}  // namespace
}  // namespace zelt::sync
