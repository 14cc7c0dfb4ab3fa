// Two copies of one document are merged: the plan pairs their sections and
// counts what would move, and the merge carries it out in one transaction,
// then removes the dropped copy's file and figures; a merged copy never shows
// among the recently deleted, while its deletions still reach the sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ai/consolidation/consolidation_fixture.h"
#include "core/files.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::ConsolidationDb;

// The JSON is joined from plain text without escaping, so ids must hold no quotes or backslashes.
// The answer comes back unjudged, which lets the refusal tests use it too.
Answer call_merge(ConsolidationDb& db, const std::string& command, const std::string& keep, const std::string& drop,
                  const std::string& space = "org-1") {
  return db.t.call(command,
                   R"({"args":{"org_id":")" + space + R"(","keep":")" + keep + R"(","drop":")" + drop + R"("}})");
}

// An EXPECT is used because ASSERT cannot return from a function that yields a value; a refused
// call is recorded as a failure and its message is still returned.
Json merge_ok(ConsolidationDb& db, const std::string& command, const std::string& keep, const std::string& drop) {
  const Answer answer = call_merge(db, command, keep, drop);
  EXPECT_TRUE(answer.ok) << answer.value.dump();
  return answer.value;
}

// The content does not matter: the tests only ask whether the file still exists.
void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "pdf";
}

// Copy K is kept and copy D goes; X is a third document that links to both.
struct TwoCopies : ConsolidationDb {
  // The base is complete before this body runs, so the helpers and the data directory can be used.
  // d1 pairs with k1 although case and hyphen differ, and d2 pairs with k2 across case. d3 and d4
  // have no partner: d3 carries a case reference, a link and a review, while d4 carries only a
  // teaching event.
  TwoCopies() {
    add_document({.id = "K", .created_at = "2026-01-01", .file_path = path_text(data_file("k.pdf"))});
    add_document({.id = "D", .created_at = "2026-01-02", .file_path = path_text(data_file("d.pdf"))});
    add_document({.id = "X", .hash = "other"});
    add_node({.id = "k1", .title = "Pump Maintenance", .document = "K", .page_start = 5, .page_end = 7});
    add_node({.id = "k2", .title = "Valve Seals", .document = "K"});
    add_node({.id = "d1", .title = "pump-maintenance", .document = "D", .page_start = 7, .page_end = 9});
    add_node({.id = "d2", .title = "VALVE seals", .document = "D"});
    add_node({.id = "d3", .title = "Wiring Diagram", .document = "D"});
    add_node({.id = "d4", .title = "Appendix", .document = "D"});
    add_node({.id = "x", .document = "X"});
    // case-1 moves to k1 and case-2 is lost with d3. In case-3 the partner is already referenced,
    // so moving d1's reference must not leave a second one there.
    add_case_ref("case-1", "d1");
    add_case_ref("case-2", "d3");
    add_case_ref("case-3", "d1", "cause");  // case-3 references the partner already
    add_case_ref("case-3", "k1", "evidence");
    // The five links cover the outcomes: l1 moves its source, l3 its target and l5 both ends,
    // while l2 loses its partnerless source and l4 would end up joining k1 to itself.
    add_link("l1", "d1", "x", "causes");
    add_link("l2", "d3", "x", "causes");
    add_link("l3", "x", "d2", "part_of");
    add_link("l4", "d1", "k1", "same_as");  // to its own partner
    add_link("l5", "d1", "d2", "next");     // inside the dropped copy
    // r1 follows d2 to k2, and r2 goes with d3. Teaching events are treated differently: t1 moves
    // to k1, but t2 survives without a node.
    add_review("r1", "d2");
    add_review("r2", "d3");
    add_teaching("t1", "d1");
    add_teaching("t2", "d4");
    // A link still waiting to be resolved belongs to the dropped document and must disappear with
    // it.
    sql("INSERT INTO pending_kb_links (id, org_id, document_id, source_title, target_title, link_type) VALUES "
        "('p1', 'org-1', 'D', 'a', 'b', 'causes')");
    write_file(data_file("k.pdf"));
    write_file(data_file("d.pdf"));
    // The figures folder is named after the document id, which is how the merge can find it.
    write_file(t.data_dir / "figures" / "D" / "fig-1.png");
  }
  fs::path data_file(const std::string& name) const { return t.data_dir / "documents" / name; }
};

// Both the plan and the merge must answer this. All 4 sections of D go, 2 of them matched. Links
// l1, l3 and l5 make the 3 repointed; of the two that vanish, only one is counted as dropped.
// "Appendix" has no partner either but is not listed, since it loses only a teaching event and
// that is counted as cleared.
const Json kPlan = Json::parse(R"({"keep":"K","drop":"D","nodes_removed":4,"nodes_matched":2,
  "case_refs_repointed":2,"case_refs_dropped":1,"links_repointed":3,"links_dropped":1,
  "reviews_repointed":1,"reviews_dropped":1,"teaching_repointed":1,"teaching_cleared":1,
  "unmatched":["Wiring Diagram"]})");

TEST(DocumentMergeTest, ThePlanCountsWhatWouldMoveAndChangesNothing) {
  TwoCopies db;
  // Taken before the call, so the comparison below shows that planning left the links alone.
  const auto links = db.links();
  EXPECT_EQ(merge_ok(db, "kb_merge_plan", "K", "D").dump(), kPlan.dump());
  EXPECT_EQ(db.links(), links);
  EXPECT_EQ(db.count("SELECT count(*) FROM kb_nodes WHERE document_id = 'D'"), 4);
}

TEST(DocumentMergeTest, TheMergeMovesWhatHasAPartnerAndDropsTheRest) {
  TwoCopies db;
  // Counted before the merge, because the check below is that the table does not grow, not that it
  // is empty.
  const std::int64_t recently_deleted = db.count("SELECT count(*) FROM deleted_records");
  EXPECT_EQ(merge_ok(db, "kb_merge_apply", "K", "D").dump(), kPlan.dump());

  EXPECT_EQ(db.count("SELECT count(*) FROM kb_documents WHERE id = 'D'"), 0);
  EXPECT_EQ(db.count("SELECT count(*) FROM kb_nodes WHERE id IN ('d1', 'd2', 'd3', 'd4')"), 0);
  EXPECT_EQ(db.count("SELECT count(*) FROM pending_kb_links"), 0);
  // The link to its own partner is gone, the one inside the copy moved end by end.
  EXPECT_EQ(db.links(), (std::vector<std::string>{"k1>k2:next", "k1>x:causes", "x>k2:part_of"}));
  EXPECT_EQ(db.case_refs("case-1"), (std::vector<std::string>{"k1:evidence"}));
  EXPECT_EQ(db.case_refs("case-2"), (std::vector<std::string>{}));
  EXPECT_EQ(db.case_refs("case-3"), (std::vector<std::string>{"k1:evidence"}));
  EXPECT_EQ(db.text("SELECT group_concat(id || ':' || node_id) FROM kb_reviews"), "r1:k2");
  // The subquery fixes the order of the rows before they are joined. The coalesce makes a cleared
  // node visible as "-"; a NULL would make the whole "id:node" text NULL, and group_concat would
  // skip it.
  EXPECT_EQ(db.text("SELECT group_concat(id || ':' || coalesce(node_id, '-'), ' ') FROM (SELECT * FROM "
                    "teaching_events ORDER BY id)"),
            "t1:k1 t2:-");

  // Nothing of the merge is listed as recently deleted; the deletions remain for the sync.
  EXPECT_EQ(db.count("SELECT count(*) FROM deleted_records"), recently_deleted);
  ASSERT_TRUE(db.t.call("git_sync_set_context", R"({"args":{"org_id":"org-1"}})").ok);
  const Answer listed = db.t.call("deleted_list", R"({"args":{"org_id":"org-1"}})");
  ASSERT_TRUE(listed.ok) << listed.value.dump();
  EXPECT_EQ(listed.value, Json::array());
  // A case reference is keyed by the entity it names, so moving case-1 from d1 to k1 counts as a
  // deletion under the old key. That is why a tombstone is expected for a reference that was moved
  // as well as for the one that was dropped.
  for (const auto& [table, id] : std::vector<std::pair<std::string, std::string>>{
           {"kb_documents", "D"},
           {"kb_nodes", "d1"},
           {"kb_nodes", "d4"},
           {"kb_links", "l2"},
           {"kb_links", "l4"},
           {"investigation_links", "case-1|kb_node|d1|evidence"},
           {"investigation_links", "case-2|kb_node|d3|evidence"}})
    EXPECT_TRUE(db.tombstone(table, id)) << table << " " << id;

  // The dropped copy's file and figures are gone; the kept copy's stay.
  EXPECT_FALSE(fs::exists(db.data_file("d.pdf")));
  EXPECT_FALSE(fs::exists(db.t.data_dir / "figures" / "D"));
  EXPECT_TRUE(fs::exists(db.data_file("k.pdf")));
}

// Checks which pairs are refused, and with which words. The documents cover different hashes,
// missing hashes, empty hashes, and an equal hash in another organization.
TEST(DocumentMergeTest, SameFileChecks) {
  ConsolidationDb db;
  db.add_document({.id = "a", .hash = "h"});
  db.add_document({.id = "b", .hash = "h2"});
  db.add_document({.id = "n1", .hash = std::nullopt});
  db.add_document({.id = "n2", .hash = std::nullopt});
  db.add_document({.id = "e1", .hash = ""});
  db.add_document({.id = "e2", .hash = ""});
  db.add_document({.id = "elsewhere", .hash = "h", .org = "org-2"});
  struct Case {
    std::string keep, drop;
    std::string refusal;
  };
  const std::string not_same = "Those two documents are not the same file";
  // "ghost" paired with itself shows that equal ids are refused before anything is looked up. A
  // document that is missing or belongs to another organization gets the same words as a different
  // file, so the answer does not tell these cases apart.
  const Case cases[] = {
      {"ghost", "ghost", "Pick two different documents"},
      {"a", "a", "Pick two different documents"},
      {"a", "b", not_same},
      {"n1", "n2", not_same},
      {"a", "elsewhere", not_same},
      {"a", "ghost", not_same},
  };
  // Both commands must refuse alike, so a merge cannot get past a check that the plan makes.
  for (const auto& c : cases)
    for (const char* command : {"kb_merge_plan", "kb_merge_apply"}) {
      const Answer answer = call_merge(db, command, c.keep, c.drop);
      EXPECT_FALSE(answer.ok) << command << " " << c.keep << " " << c.drop;
      EXPECT_EQ(answer.value, c.refusal) << command << " " << c.keep << " " << c.drop;
    }
  // Empty hashes are equal, not absent.
  EXPECT_EQ(merge_ok(db, "kb_merge_plan", "e1", "e2").at("nodes_removed"), 0);
  // The plan above changed nothing, so the same pair can still be merged here; this call is the
  // one that removes e2.
  EXPECT_EQ(merge_ok(db, "kb_merge_apply", "e1", "e2").at("nodes_removed"), 0);
  EXPECT_EQ(db.count("SELECT count(*) FROM kb_documents WHERE id = 'e2'"), 0);
}

// d-a and d-b both pair with k1, so their links to x become the same link. Both are counted as
// repointed, yet one row remains at the end.
TEST(DocumentMergeTest, SectionsSharingAPartnerMoveOneLinkAndTheUnmatchedListIsCapped) {
  ConsolidationDb db;
  db.add_document({.id = "K"});
  db.add_document({.id = "D"});
  db.add_document({.id = "X", .hash = "other"});
  db.add_node({.id = "k1", .title = "Pump Maintenance", .document = "K"});
  db.add_node({.id = "d-a", .title = "pump maintenance", .document = "D"});
  db.add_node({.id = "d-b", .title = "PUMP MAINTENANCE", .document = "D"});
  db.add_node({.id = "x", .document = "X"});
  db.add_link("la", "d-a", "x", "causes");
  db.add_link("lb", "d-b", "x", "causes");
  // 22 sections without a partner, each losing a case reference, listed by
  // byte order (capitals before small letters); one losing only a teaching event.
  std::vector<std::string> titles;
  // Even numbers give "Zone 100" to "Zone 120" and odd ones "zone 101" to "zone 121", 11 of each.
  // Each section has a case of its own, so 22 case references are dropped.
  for (int i = 0; i < 22; ++i) {
    const std::string title = (i % 2 ? "zone " : "Zone ") + std::to_string(100 + i);
    const std::string id = "lost-" + std::to_string(i);
    db.add_node({.id = id, .title = title, .document = "D"});
    db.add_case_ref("case-" + std::to_string(i), id);
    titles.push_back(title);
  }
  // This title would sort before all the others, so if a lost teaching event were enough to be
  // listed, the comparison of the unmatched titles would fail.
  db.add_node({.id = "taught", .title = "AAA taught only", .document = "D"});
  db.add_teaching("t1", "taught");
  std::sort(titles.begin(), titles.end());
  // The cap of 20 keeps the 11 capital titles and the first 9 small ones, up to "zone 117"; "zone
  // 119" and "zone 121" fall away.
  titles.resize(20);

  const Json plan = merge_ok(db, "kb_merge_plan", "K", "D");
  EXPECT_EQ(plan.at("unmatched"), Json(titles));
  // The 2 sections sharing a partner, the 22 lost ones and the one with only a teaching event.
  EXPECT_EQ(plan.at("nodes_removed"), 25);
  EXPECT_EQ(plan.at("nodes_matched"), 2);
  EXPECT_EQ(plan.at("links_repointed"), 2);
  EXPECT_EQ(plan.at("case_refs_dropped"), 22);
  EXPECT_EQ(plan.at("teaching_cleared"), 1);
  EXPECT_EQ(merge_ok(db, "kb_merge_apply", "K", "D"), plan);
  EXPECT_EQ(db.links(), (std::vector<std::string>{"k1>x:causes"}));
}

// Separates the two kinds of files: a row can keep the stored file while its figures go, or the
// reverse. Each row gets a fresh database and data directory, so nothing carries over.
TEST(DocumentMergeTest, FilesGoOnlyWhenTheyAreTheDroppedCopysOwn) {
  struct Case {
    std::string name, drop_id;
    bool shared_path, outside;
    bool file_removed, figures_removed;
  };
  // The id "D copy" holds a space, which is enough to keep its figures folder, while its stored
  // file is still removed. In the last two rows the file stays, because K names it too or because
  // it lies elsewhere, but the figures of D still go.
  const Case cases[] = {
      {"its own file and figures", "D", false, false, true, true},
      {"an unsafe id keeps its figures folder", "D copy", false, false, true, false},
      {"a path another document names", "D", true, false, false, true},
      {"a path outside the data directory", "D", false, true, false, true},
  };
  for (const auto& c : cases) {
    ConsolidationDb db;
    const fs::path own = db.t.data_dir / "documents" / "d.pdf";
    const fs::path kept = db.t.data_dir / "documents" / "k.pdf";
    const fs::path outside = db.t.root->path() / "elsewhere" / "notes.txt";
    // One path is chosen for the dropped copy, with outside taking precedence over shared. The
    // checks below follow this path rather than always looking at d.pdf.
    const fs::path stored = c.outside ? outside : c.shared_path ? kept : own;
    // All three files exist in every row, so a file found missing afterwards was removed by the
    // merge and not simply never made.
    for (const auto& path : {own, kept, outside}) write_file(path);
    const fs::path figures = db.t.data_dir / "figures" / c.drop_id;
    write_file(figures / "fig.png");
    db.add_document({.id = "K", .file_path = path_text(kept)});
    db.add_document({.id = c.drop_id, .file_path = path_text(stored)});

    merge_ok(db, "kb_merge_apply", "K", c.drop_id);
    EXPECT_EQ(db.count("SELECT count(*) FROM kb_documents"), 1) << c.name;
    EXPECT_EQ(!fs::exists(stored), c.file_removed) << c.name;
    EXPECT_EQ(!fs::exists(figures), c.figures_removed) << c.name;
    // Where the dropped copy names K's own file, the second half makes this pass; that row is
    // covered by the check on the stored path above.
    EXPECT_TRUE(fs::exists(kept) || stored == kept) << c.name;
  }
}

// The stored path lies inside the data directory, but the link there leads out of it. Only the
// file it leads to is checked; whether the link itself goes is left open.
TEST(DocumentMergeTest, ALinkOutOfTheDataDirectoryIsNotFollowed) {
  ConsolidationDb db;
  const fs::path outside = db.t.root->path() / "elsewhere" / "precious.txt";
  write_file(outside);
  const fs::path link = db.t.data_dir / "documents" / "d.pdf";
  fs::create_directories(link.parent_path());
  fs::create_symlink(outside, link);
  db.add_document({.id = "K"});
  db.add_document({.id = "D", .file_path = path_text(link)});
  merge_ok(db, "kb_merge_apply", "K", "D");
  EXPECT_TRUE(fs::exists(outside));
}

// "d2" and "D2" differ only in case, and on a file system that ignores case they would name the
// same figures folder. The remaining document belongs to another organization, so the search for
// such an id must reach beyond the space being merged.
TEST(DocumentMergeTest, AFiguresFolderStaysWhileADocumentOfThatIdRemainsInAnyCase) {
  ConsolidationDb db;
  db.add_document({.id = "K"});
  db.add_document({.id = "d2"});
  db.add_document({.id = "D2", .org = "org-2"});
  write_file(db.t.data_dir / "figures" / "d2" / "fig.png");
  merge_ok(db, "kb_merge_apply", "K", "d2");
  EXPECT_TRUE(fs::exists(db.t.data_dir / "figures" / "d2" / "fig.png"));
}

}  // namespace
}  // namespace zelt
