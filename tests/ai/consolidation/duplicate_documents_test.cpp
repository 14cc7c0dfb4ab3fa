// A space that holds the same file twice lists the copies in groups, oldest
// first, with what refers to each copy's knowledge; the sync status counts the
// same groups among the things waiting for the user.
#include <gtest/gtest.h>

#include "ai/consolidation/consolidation_fixture.h"
#include "sync/space/duplicate_documents.h"

namespace zelt {
namespace {

using testing::ConsolidationDb;

// The space id is pasted into the JSON text without escaping, so it must hold no quote or
// backslash. A failed answer is recorded but its value is still returned; a test that expects a
// failure calls the command itself.
Json duplicates(ConsolidationDb& db, const std::string& space = "org-1") {
  const Answer answer = db.t.call("kb_duplicates", R"({"args":{"org_id":")" + space + R"("}})");
  EXPECT_TRUE(answer.ok) << answer.value.dump();
  return answer.value;
}

// Keeps the order of the groups and of the documents within each, so one comparison checks both
// orders.
std::vector<std::vector<std::string>> group_ids(const Json& groups) {
  std::vector<std::vector<std::string>> out;
  for (const auto& group : groups) {
    out.emplace_back();
    for (const auto& doc : group.at("docs")) out.back().push_back(doc.at("id").get<std::string>());
  }
  return out;
}

using Groups = std::vector<std::vector<std::string>>;

TEST(DuplicateDocumentsTest, OnlyCopiesInOneSpaceFormGroups) {
  ConsolidationDb db;
  EXPECT_EQ(duplicates(db), Json::array());
  db.add_document({.id = "a1", .hash = "ha", .created_at = "2026-01-01"});
  db.add_document({.id = "a2", .hash = "ha", .org = "org-2", .created_at = "2026-01-02"});
  // Two documents without a hash and two with an empty one: if either counted as a shared value, a
  // group would appear in the next answer.
  db.add_document({.id = "n1", .hash = std::nullopt});
  db.add_document({.id = "n2", .hash = std::nullopt});
  db.add_document({.id = "e1", .hash = ""});
  db.add_document({.id = "e2", .hash = ""});
  db.add_document({.id = "u1", .hash = "hu"});
  EXPECT_EQ(duplicates(db), Json::array());
  EXPECT_EQ(duplicates(db, "org-2"), Json::array());

  // Three documents of org-1 now share "ha". The copy a2 has a date between a1 and a3 but belongs
  // to org-2, so it stays out, and org-2 with its single copy still has no group.
  db.add_document({.id = "a3", .hash = "ha", .created_at = "2026-01-03"});
  db.add_document({.id = "a4", .hash = "ha", .created_at = "2026-01-04"});
  EXPECT_EQ(group_ids(duplicates(db)), (Groups{{"a1", "a3", "a4"}}));
  EXPECT_EQ(duplicates(db, "org-2"), Json::array());
}

TEST(DuplicateDocumentsTest, GroupsGoByTheirOldestDocumentAndTakeItsName) {
  ConsolidationDb db;
  // The rows are laid out so that wrong orders show. Sorting by hash or by insertion would put
  // "0000" first, yet "ffff" leads because its oldest document is from January. Within that group
  // m-copy was added first and sorts first by id, but m-first is older and gives the name.
  db.add_document({.id = "z-new", .hash = "0000", .name = "late.pdf", .created_at = "2026-03-01"});
  db.add_document({.id = "z-newer", .hash = "0000", .name = "later.pdf", .created_at = "2026-04-01"});
  db.add_document({.id = "m-copy", .hash = "ffff", .name = "copy.pdf", .created_at = "2026-02-01"});
  db.add_document({.id = "m-first", .hash = "ffff", .name = "first.pdf", .created_at = "2026-01-01"});
  const Json groups = duplicates(db);
  EXPECT_EQ(group_ids(groups), (Groups{{"m-first", "m-copy"}, {"z-new", "z-newer"}}));
  EXPECT_EQ(groups[0].at("name"), "first.pdf");
  EXPECT_EQ(groups[0].at("file_hash"), "ffff");
  EXPECT_EQ(groups[1].at("name"), "late.pdf");
}

TEST(DuplicateDocumentsTest, EachCopyCountsWhatRefersToItsNodes) {
  ConsolidationDb db;
  db.add_document({.id = "d1", .created_at = "2026-01-01", .equipment_key = "etcher"});
  db.add_document({.id = "d2", .created_at = "2026-01-02"});
  db.add_node({.id = "n1", .document = "d1"});
  // An archived node still counts: d1 has two nodes, and the two reviews of n2 join the one of n1
  // to make three.
  db.add_node({.id = "n2", .document = "d1", .status = "archived"});
  db.add_case_ref("case-1", "n1");
  db.add_case_ref("case-2", "n1");
  db.add_case_ref("case-3", "n1", "evidence", "equipment");  // not a node reference
  db.add_review("r1", "n2");
  db.add_review("r2", "n2");
  db.add_review("r3", "n1");
  const Json groups = duplicates(db);
  ASSERT_EQ(groups.size(), 1u);
  // Comparing the dumped text also fixes the order of the keys and that a missing equipment key is
  // written as null.
  EXPECT_EQ(groups[0].dump(),
            R"({"file_hash":"h1","name":"manual.pdf","docs":[)"
            R"({"id":"d1","original_name":"manual.pdf","created_at":"2026-01-01","equipment_key":"etcher","nodes":2,"case_refs":2,"reviews":3},)"
            R"({"id":"d2","original_name":"manual.pdf","created_at":"2026-01-02","equipment_key":null,"nodes":0,"case_refs":0,"reviews":0}]})");
}

TEST(DuplicateDocumentsTest, AnUnreadableDocumentFailsTheWholeList) {
  ConsolidationDb db;
  db.add_document({.id = "d1", .created_at = "2026-01-01"});
  db.add_document({.id = "d2", .created_at = "2026-01-02"});
  // SQLite keeps a blob literal as a blob even in a text column, so reading the name of d2 as text
  // fails while d1 stays readable.
  db.sql("UPDATE kb_documents SET original_name = x'00ff' WHERE id = 'd2'");
  const Answer answer = db.t.call("kb_duplicates", R"({"args":{"org_id":"org-1"}})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Database error: Invalid column type Blob at index: 1, name: original_name");
}

}  // namespace
}  // namespace zelt
