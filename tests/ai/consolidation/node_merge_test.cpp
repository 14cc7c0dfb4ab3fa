// The user folds a duplicate knowledge node into its canonical node: links,
// case references, children and names move over, the duplicate stays archived
// with a pointer to the survivor, and a refusal changes nothing.
#include <gtest/gtest.h>

#include "ai/consolidation/consolidation_fixture.h"
#include "ai/consolidation/node_aliases.h"

namespace zelt {
namespace {

using testing::ConsolidationDb;

// A refusal is a successful answer with merged set to false, so this helper serves both outcomes;
// it reports a problem just when the command itself fails. The ids are pasted in unescaped.
Json merge(ConsolidationDb& db, const std::string& canonical, const std::string& duplicate) {
  const Answer answer = db.t.call("merge_kb_nodes", R"({"args":{"canonical_id":")" + canonical +
                                                        R"(","duplicate_id":")" + duplicate + R"("}})");
  EXPECT_TRUE(answer.ok) << answer.value.dump();
  return answer.value;
}

Json refusal(const char* reason) { return Json{{"merged", false}, {"reason", reason}}; }
// Success carries a null reason instead of leaving the key out, so comparing whole objects checks
// both keys.
const Json kMerged = Json{{"merged", true}, {"reason", nullptr}};

// Everything a merge could change, to show that a refusal changed nothing.
std::string state(ConsolidationDb& db) {
  std::string out;
  // The time stamp is among the columns so that a refusal which rewrote a row with its old values
  // would still show, provided the stamp moved.
  db::with_database(db.t->database(), [&](db::Connection& conn) {
    conn.for_each("SELECT id, status, coalesce(merged_into, '-'), aliases, coalesce(parent_id, '-'), updated_at FROM "
                  "kb_nodes ORDER BY id",
                  {}, [&](db::Statement& row) {
                    // The bound must match the six selected columns. The two pointers that may be
                    // null come through coalesce as "-".
                    for (int i = 0; i < 6; ++i) out += row.text(i) + "|";
                    out += "\n";
                  });
  });
  for (const auto& link : db.links()) out += link + "\n";
  out += std::to_string(db.count("SELECT count(*) FROM kb_embeddings")) + " embeddings\n";
  // References are read for case-1 alone, so a refusal test that puts references in other cases
  // must add them here to notice a change.
  for (const auto& ref : db.case_refs("case-1")) out += ref + "\n";
  return out;
}

TEST(NodeMergeTest, RefusalsAreAnswersAndChangeNothing) {
  ConsolidationDb db;
  db.add_node({.id = "canon"});
  db.add_node({.id = "merged-elsewhere", .merged_into = "x"});
  db.add_node({.id = "archived", .status = "archived"});
  db.add_node({.id = "verified", .verified = true});
  db.add_node({.id = "plain"});
  // The verified node gets a link, an embedding and a case reference, so a refusal that came after
  // part of the move would leave a trace in the snapshot.
  db.add_link("l1", "verified", "canon");
  db.add_embedding("verified");
  db.add_case_ref("case-1", "verified");
  const std::string before = state(db);

  struct Case {
    std::string canonical, duplicate;
    Json answer;
  };
  // The rows also fix the order of the checks. Two equal ids answer "same node" even if no such
  // node exists, and with both nodes absent the canonical one is reported first. An archived
  // canonical node counts as missing, and a duplicate with a pointer to another node is refused
  // even though its row sets no archived status.
  const Case cases[] = {
      {"ghost", "ghost", refusal("same node")},
      {"canon", "canon", refusal("same node")},
      {"ghost", "phantom", refusal("canonical missing")},
      {"archived", "plain", refusal("canonical missing")},
      {"canon", "ghost", refusal("duplicate missing or already merged")},
      {"canon", "archived", refusal("duplicate missing or already merged")},
      {"canon", "merged-elsewhere", refusal("duplicate missing or already merged")},
      {"canon", "verified", refusal("duplicate is user-verified")},
  };
  // The cases share one database and one snapshot, so a change made by an early refusal also fails
  // the later rows.
  for (const auto& c : cases) {
    EXPECT_EQ(merge(db, c.canonical, c.duplicate), c.answer) << c.canonical << " <- " << c.duplicate;
    EXPECT_EQ(state(db), before) << c.canonical << " <- " << c.duplicate;
  }
}

TEST(NodeMergeTest, EqualIdsAnswerBeforeTheDatabaseIsOpened) {
  testing::TestCore t;  // never set up: no database
  const Answer answer = t.call("merge_kb_nodes", R"({"args":{"canonical_id":"a","duplicate_id":"a"}})");
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_EQ(answer.value, refusal("same node"));
  // Different ids do need the database, which shows that the first answer came from the comparison
  // of ids alone.
  EXPECT_EQ(t.call("merge_kb_nodes", R"({"args":{"canonical_id":"a","duplicate_id":"b"}})").value,
            Json("Database error: DB not initialized"));
}

TEST(NodeMergeTest, ACanonicalNodeMergedElsewhereButNotArchivedIsAccepted) {
  ConsolidationDb db;
  db.add_node({.id = "canon", .merged_into = "older"});
  db.add_node({.id = "dup"});
  EXPECT_EQ(merge(db, "canon", "dup"), kMerged);
  // The pointer names the canonical node that was passed in; it is not followed on to "older".
  EXPECT_EQ(db.text("SELECT status || ' ' || merged_into FROM kb_nodes WHERE id = 'dup'"), "archived canon");
}

TEST(NodeMergeTest, LinksMoveWithoutRepeatsOrSelfLinks) {
  ConsolidationDb db;
  for (const char* id : {"canon", "dup", "x", "y", "z"}) db.add_node({.id = id});
  db.add_link("l1", "canon", "dup");                // becomes a self-link
  db.add_link("l2", "dup", "x", "causes");          // canonical has it already
  db.add_link("l3", "canon", "x", "causes");
  db.add_link("l4", "dup", "y", "causes");          // moves
  db.add_link("l5", "z", "dup", "part_of");         // moves
  db.add_link("l6", "y", "y", "odd");               // an old self-link elsewhere
  db.add_embedding("dup");
  db.add_embedding("canon");
  EXPECT_EQ(merge(db, "canon", "dup"), kMerged);
  // Six links end as three. l1 turns into canon>canon and goes, l2 turns into a copy of l3 and
  // goes, l4 and l5 move, and l6 is removed too although it touches neither merged node.
  EXPECT_EQ(db.links(), (std::vector<std::string>{"canon>x:causes", "canon>y:causes", "z>canon:part_of"}));
  // The embedding of the duplicate is deleted, not moved, and the canonical node keeps its own.
  EXPECT_EQ(db.count("SELECT count(*) FROM kb_embeddings WHERE node_id = 'dup'"), 0);
  EXPECT_EQ(db.count("SELECT count(*) FROM kb_embeddings WHERE node_id = 'canon'"), 1);
}

TEST(NodeMergeTest, ChildrenAndCorrectionsMoveToTheCanonicalNode) {
  ConsolidationDb db;
  db.add_node({.id = "canon"});
  db.add_node({.id = "dup"});
  db.add_node({.id = "child", .parent = "dup"});
  db.add_node({.id = "fix"});
  // Both kinds of pointer to the duplicate, parent and superseded node, must follow the merge, or
  // they would go on naming an archived node.
  db.sql("UPDATE kb_nodes SET supersedes_id = 'dup' WHERE id = 'fix'");
  EXPECT_EQ(merge(db, "canon", "dup"), kMerged);
  EXPECT_EQ(db.text("SELECT parent_id FROM kb_nodes WHERE id = 'child'"), "canon");
  EXPECT_EQ(db.text("SELECT supersedes_id FROM kb_nodes WHERE id = 'fix'"), "canon");
}

TEST(NodeMergeTest, CaseReferencesMoveAndLeaveTheirDeletionForTheSync) {
  ConsolidationDb db;
  db.add_node({.id = "canon"});
  db.add_node({.id = "dup"});
  db.add_case_ref("case-1", "dup", "evidence");     // moves
  db.add_case_ref("case-2", "dup", "cause");        // already references both: stays
  db.add_case_ref("case-2", "canon", "evidence");
  db.add_case_ref("case-3", "dup", "evidence", "equipment");  // not a node reference
  // Counted before the merge and compared afterwards, so the check does not depend on the table
  // starting empty.
  const std::int64_t recently_deleted = db.count("SELECT count(*) FROM deleted_records");

  EXPECT_EQ(merge(db, "canon", "dup"), kMerged);
  EXPECT_EQ(db.case_refs("case-1"), (std::vector<std::string>{"canon:evidence"}));
  // The roles differ, evidence against cause, and the reference still stays: the canonical node
  // being in the case under another role is enough to keep it from moving.
  EXPECT_EQ(db.case_refs("case-2"), (std::vector<std::string>{"canon:evidence", "dup:cause"}));
  // The id is the same as the duplicate's, but the entity type is equipment, so the merge must
  // select by type as well as by id.
  EXPECT_EQ(db.count("SELECT count(*) FROM investigation_links WHERE investigation_id = 'case-3' AND entity_id = "
                     "'dup'"),
            1);
  // The moved reference's old key is deleted for the other computers; the
  // one that stayed has no deletion, and nothing shows as recently deleted.
  EXPECT_TRUE(db.tombstone("investigation_links", "case-1|kb_node|dup|evidence"));
  EXPECT_FALSE(db.tombstone("investigation_links", "case-2|kb_node|dup|cause"));
  EXPECT_EQ(db.count("SELECT count(*) FROM deleted_records"), recently_deleted);
}

TEST(NodeMergeTest, AFailingMoveOfCaseReferencesLeavesThemWholeAndTheMergeGoesOn) {
  ConsolidationDb db;
  db.add_node({.id = "canon"});
  db.add_node({.id = "dup"});
  db.add_case_ref("case-1", "dup");
  db.add_case_ref("case-2", "dup");
  // The second copy fails: the first must not stay moved on its own.
  db.sql(
      "CREATE TRIGGER refuse_second AFTER INSERT ON investigation_links WHEN new.investigation_id = 'case-2' AND "
      "new.entity_id = 'canon' BEGIN SELECT RAISE(ABORT, 'no'); END;");
  // RAISE(ABORT) undoes just the statement that fired the trigger, so anything earlier statements
  // did for case-1 has to be rolled back by the merge. The merge still answers success: the
  // duplicate ends archived while both cases go on referring to it, and no deletion is left for
  // the sync.
  EXPECT_EQ(merge(db, "canon", "dup"), kMerged);
  EXPECT_EQ(db.case_refs("case-1"), (std::vector<std::string>{"dup:evidence"}));
  EXPECT_EQ(db.case_refs("case-2"), (std::vector<std::string>{"dup:evidence"}));
  EXPECT_FALSE(db.tombstone("investigation_links", "case-1|kb_node|dup|evidence"));
  EXPECT_EQ(db.text("SELECT status FROM kb_nodes WHERE id = 'dup'"), "archived");
}

TEST(NodeMergeTest, AliasesGatherTheDuplicatesNamesOnce) {
  struct Case {
    std::string name, canonical_title, canonical_aliases, duplicate_title, duplicate_aliases, expected;
  };
  // In the first row the duplicate's title "a" equals "A" apart from case and is skipped, " B " is
  // trimmed and added, "b " then matches "B", and the empty name is dropped. The title is tried
  // before the aliases, hence "Valve" before "Seal". One wrong element discards a whole list:
  // ["A",1] loses "A" too.
  const Case cases[] = {
      {"the example", "Pump", R"(["A"])", "a", R"([" B ","b ",""])", R"(["A","B"])"},
      {"title with blanks equals the canonical title", "pump", "[]", " Pump ", "[]", "[]"},
      {"only ASCII letters differ in case", "Straße", "[]", "STRAßE", "[]", "[]"},
      {"a non-ASCII letter differs in case", "été", "[]", "Été", "[]", R"(["Été"])"},
      {"invalid canonical list is replaced", "Pump", "not json", "Valve", R"(["Seal"])", R"(["Valve","Seal"])"},
      {"a list with a number is invalid", "Pump", R"(["A",1])", "Valve", "{}", R"(["Valve"])"},
      {"the canonical title is not trimmed", " Pump", "[]", "Pump", "[]", R"(["Pump"])"},
      {"Unicode white space trims", "Pump", "[]", "\u00a0Valve\u3000", "[]", R"(["Valve"])"},
  };
  for (const auto& c : cases) {
    ConsolidationDb db;
    db.add_node({.id = "canon", .title = c.canonical_title, .aliases = c.canonical_aliases});
    db.add_node({.id = "dup", .title = c.duplicate_title, .aliases = c.duplicate_aliases});
    // Both rows get an old time stamp, and none may keep it. The merge must therefore touch the
    // canonical node and the duplicate, even in the rows where no alias is added.
    db.sql("UPDATE kb_nodes SET updated_at = '2000-01-01 00:00:00'");
    EXPECT_EQ(merge(db, "canon", "dup"), kMerged) << c.name;
    EXPECT_EQ(db.text("SELECT aliases FROM kb_nodes WHERE id = 'canon'"), c.expected) << c.name;
    EXPECT_EQ(db.count("SELECT count(*) FROM kb_nodes WHERE updated_at = '2000-01-01 00:00:00'"), 0) << c.name;
  }
}

TEST(NodeMergeTest, PushAliasComparesOnlyAsciiCase) {
  std::vector<std::string> aliases{"Ölpumpe"};
  ai::push_alias("Pump", aliases, "ölpumpe");  // Ö and ö differ beyond ASCII: added
  ai::push_alias("Pump", aliases, "ÖLPUMPE");  // only ASCII letters differ from the first: not added
  EXPECT_EQ(aliases, (std::vector<std::string>{"Ölpumpe", "ölpumpe"}));
}

}  // namespace
}  // namespace zelt
