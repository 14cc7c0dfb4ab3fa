/*
 * Pins down how one incoming record is reconciled with the local row. decide_record_merge picks a
 * side from the time stamps and flags a conflict, rows_equal supplies its equality input, and
 * merge_row_fields combines the two rows column by column when a common base is known. The
 * expectations are plain in-memory values, so no database is opened here. The table descriptors
 * come from find_synced_table, and their column rules shape the merge results.
 */
#include <gtest/gtest.h>

#include "sync/merge/record_merge.h"

namespace zelt::sync {
namespace {

using O = std::optional<std::string>;

// The inputs are passed to decide_record_merge in the order of these fields. The expected value
// pairs the chosen outcome with a flag that is true when both sides count as changed.
struct DecisionCase {
  const char* name;
  bool has_stamp_column;
  bool local_exists;
  bool equal;
  // An empty optional stands for a missing stamp, which is a different case from text that cannot
  // be read as a time.
  O incoming, local, seen;
  MergeDecision expected;
};

// When one side is strictly newer, the flag depends on whether the losing side still carries the
// seen stamp, compared as text: a seen value ending in +00:00 does not match the same instant
// ending in Z. Which side is newer is decided by instant instead. "2026-01-01 10:00:00" would sort
// before "2026-01-01T10:00:00.000Z" as text, yet the pair counts as a tie. Ties, and pairs with no
// readable stamp, take the incoming row and set the flag even if the seen stamp matches.
TEST(RecordMergeTest, Decisions) {
  const DecisionCase cases[] = {
      {"no local row", true, false, false, "2026-01-02", "2026-01-01", O{}, {MergeOutcome::Insert, false}},
      {"rows equal", true, true, true, "2026-01-02", "2026-01-01", O{}, {MergeOutcome::Unchanged, false}},
      {"no stamp column", false, true, false, O{}, O{}, O{}, {MergeOutcome::Unchanged, false}},
      {"incoming newer, local untouched", true, true, false, "2026-01-02T00:00:00.000Z", "2026-01-01T00:00:00.000Z",
       "2026-01-01T00:00:00.000Z", {MergeOutcome::TakeIncoming, false}},
      {"incoming newer, seen spelled differently", true, true, false, "2026-01-02T00:00:00.000Z",
       "2026-01-01T00:00:00.000Z", "2026-01-01T00:00:00.000+00:00", {MergeOutcome::TakeIncoming, true}},
      {"incoming newer, never seen", true, true, false, "2026-01-02", "2026-01-01", O{},
       {MergeOutcome::TakeIncoming, true}},
      {"equal stamps", true, true, false, "2026-01-01T10:00:00Z", "2026-01-01T10:00:00Z", "2026-01-01T10:00:00Z",
       {MergeOutcome::TakeIncoming, true}},
      {"equal instants spelled differently", true, true, false, "2026-01-01 10:00:00", "2026-01-01T10:00:00.000Z",
       "2026-01-01T10:00:00.000Z", {MergeOutcome::TakeIncoming, true}},
      {"both stamps unreadable", true, true, false, "soon", "later", O{}, {MergeOutcome::TakeIncoming, true}},
      {"both stamps missing", true, true, false, O{}, O{}, O{}, {MergeOutcome::TakeIncoming, true}},
      {"local newer, incoming untouched", true, true, false, "2026-01-01", "2026-01-02", "2026-01-01",
       {MergeOutcome::KeepLocal, false}},
      {"local newer, incoming changed", true, true, false, "2026-01-01T12:00:00Z", "2026-01-02", "2026-01-01",
       {MergeOutcome::KeepLocal, true}},
      {"local newer, incoming stamp missing and seen missing", true, true, false, O{}, "2026-01-02", O{},
       {MergeOutcome::KeepLocal, false}},
      {"local newer, incoming unreadable", true, true, false, "garbage", "2026-01-02", O{},
       {MergeOutcome::KeepLocal, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_record_merge(c.has_stamp_column, c.local_exists, c.equal, c.incoming, c.local, c.seen),
              c.expected)
        << c.name;
  }
}

// Each variation starts from a copy of a pair that differs only in file_path, so a changed result
// can come only from the one edit made to the copy.
TEST(RecordMergeTest, RowsEqual) {
  const std::string_view local_only[] = {"file_path"};
  const std::vector<std::string> columns = {"file_path", "id", "size", "updated_at"};
  Json local = {{"id", "d"}, {"size", 1}, {"updated_at", "a"}, {"file_path", "/here"}};
  Json incoming = {{"id", "d"}, {"size", 1}, {"updated_at", "a"}, {"file_path", "/there"}};
  EXPECT_TRUE(rows_equal(local, columns, local_only, incoming));  // local-only columns are not compared
  EXPECT_FALSE(rows_equal(std::nullopt, columns, local_only, incoming));
  // With no columns to compare, any existing local row is equal, whereas the missing row above is
  // unequal whatever the columns are.
  EXPECT_TRUE(rows_equal(local, {}, local_only, incoming));

  Json restamped = incoming;
  restamped["updated_at"] = "b";
  EXPECT_FALSE(rows_equal(local, columns, local_only, restamped));  // the stamp is compared like any column

  Json as_float = incoming;
  as_float["size"] = 1.0;
  EXPECT_FALSE(rows_equal(local, columns, local_only, as_float));  // an integer never equals a float

  Json missing = incoming;
  missing.erase("size");
  EXPECT_FALSE(rows_equal(local, columns, local_only, missing));  // absent equals only absent
  Json local_missing = local;
  local_missing.erase("size");
  EXPECT_TRUE(rows_equal(local_missing, columns, local_only, missing));

  Json extra_local = local;
  extra_local["notes"] = "only here";
  EXPECT_TRUE(rows_equal(extra_local, columns, local_only, incoming));  // not among the given columns
}

// The lookup result is dereferenced unchecked, so pass only names that are in the synced table
// list.
const SyncedTable& table(std::string_view name) { return *find_synced_table(name); }

// Three-way merge: a column changed on one side takes that side's value, one changed alike on both
// sides takes the shared value, and one changed differently is a conflict settled by
// incoming_wins.
TEST(RecordMergeTest, FieldMergeAgainstBase) {
  const Json base = {{"id", "n"}, {"title", "T"}, {"content", "C"}, {"status", "draft"}, {"metadata", "{}"},
                     {"updated_at", "1"}, {"created_at", "0"}, {"reviewed_by", "user-1"}};
  Json local = base;
  local["title"] = "T local";      // only here
  local["status"] = "approved";    // both, same
  local["metadata"] = "{\"a\":1}";  // both, differently
  local["updated_at"] = "2";
  local["reviewed_by"] = "user-2";  // local-only column
  local["source_section"] = "kept";  // a column the incoming row lacks
  Json incoming = base;
  incoming["content"] = "C remote";  // only there
  incoming["status"] = "approved";
  incoming["metadata"] = "{\"b\":2}";
  incoming["updated_at"] = "3";
  // Changed only on the incoming side, which would normally win, but the merged row keeps the
  // local "0" and lists no conflict.
  incoming["created_at"] = "changed";
  incoming["reviewed_by"] = "user-3";
  incoming["issue_id"] = "new";  // only there, not in the base

  // Both directions share the same inputs, so metadata, the single conflicting column, is the one
  // value that may differ between the passes.
  for (bool incoming_wins : {true, false}) {
    auto merged = merge_row_fields(table("kb_nodes"), base, local, incoming, incoming_wins);
    // ASSERT rather than EXPECT, because the optional is dereferenced right after.
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->conflicts, std::vector<std::string>{"metadata"});
    const Json& row = merged->row;
    EXPECT_EQ(row["title"], "T local");
    EXPECT_EQ(row["content"], "C remote");
    EXPECT_EQ(row["status"], "approved");
    EXPECT_EQ(row["metadata"], incoming_wins ? "{\"b\":2}" : "{\"a\":1}");
    EXPECT_EQ(row["updated_at"], "2");  // the stamp is left to the caller
    EXPECT_EQ(row["created_at"], "0");
    EXPECT_EQ(row["reviewed_by"], "user-2");
    EXPECT_EQ(row["source_section"], "kept");
    EXPECT_EQ(row["issue_id"], "new");
  }
}

// Column b precedes a in the rows, yet the conflicts come back as a, b. changed_by also differs on
// all three sides but is not listed, since it goes with whichever side won.
TEST(RecordMergeTest, FieldMergeConflictsAreSortedAndChangedByFollowsTheWinner) {
  const Json base = {{"id", "n"}, {"b", 1}, {"a", 1}, {"changed_by", "x"}};
  const Json local = {{"id", "n"}, {"b", 2}, {"a", 2}, {"changed_by", "me"}};
  const Json incoming = {{"id", "n"}, {"b", 3}, {"a", 3}, {"changed_by", "them"}};
  auto won = merge_row_fields(table("kb_nodes"), base, local, incoming, true);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->conflicts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(won->row["changed_by"], "them");
  auto kept = merge_row_fields(table("kb_nodes"), base, local, incoming, false);
  EXPECT_EQ(kept->row["changed_by"], "me");
  EXPECT_EQ(kept->row["a"], 2);
}

// Without a base nobody can tell which side changed a column, so kb_nodes yields no merge and the
// caller has to take a whole row. Investigations still merge because their evidence entries can be
// matched up by themselves.
TEST(RecordMergeTest, WithoutBaseOnlyInvestigationsMerge) {
  const Json local = {{"id", "n"}, {"title", "A"}};
  const Json incoming = {{"id", "n"}, {"title", "B"}};
  EXPECT_FALSE(merge_row_fields(table("kb_nodes"), std::nullopt, local, incoming, true));

  const Json local_case = {{"id", "i"},
                           {"title", "Local title"},
                           {"status", "active"},
                           {"evidence", R"([{"uid":"e1","at":"1","text":"mine"}])"},
                           {"updated_at", "2"}};
  const Json incoming_case = {{"id", "i"},
                              {"title", "Remote title"},
                              {"status", "active"},
                              {"evidence", R"([{"uid":"e2","at":"2","text":"theirs"}])"},
                              {"updated_at", "3"}};
  auto merged = merge_row_fields(table("investigations"), std::nullopt, local_case, incoming_case, true);
  ASSERT_TRUE(merged);
  // The lists are joined entry by entry; other differing columns are conflicts.
  EXPECT_EQ(merged->row["evidence"], R"([{"uid":"e1","at":"1","text":"mine"},{"uid":"e2","at":"2","text":"theirs"}])");
  EXPECT_EQ(merged->row["title"], "Remote title");
  // updated_at differs as well, "2" against "3", but the stamp is not reported as a conflict.
  EXPECT_EQ(merged->conflicts, std::vector<std::string>{"title"});
}

}  // namespace
}  // namespace zelt::sync
