/*
 * Checks how the texts of knowledge indexes are brought together paragraph by paragraph, against a
 * real database and a clock set by the test. One test merges texts into a stored index, one folds
 * a local copy and its incoming version into a twin row, and one lets an incoming record take over
 * the texts of a twin whose deletion is in the sync tree. They share the fixture's database, so
 * rows left by one step are seen by the next.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/files.h"
#include "core/time.h"
#include "sync/merge/knowledge_index_merge.h"
#include "sync/tree/record_files.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

struct IndexMergeTest : ::testing::Test {
  void SetUp() override {
    t.setup();
    // Set later than the stamp add_index writes, so an updated_at equal to now() shows that the
    // merge stamped the row.
    t.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + std::chrono::hours(9));
  }
  template <class F>
  auto with_db(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }
  // The row starts at version 4, which the expected versions in the tests count on from.
  void add_index(std::string_view id, std::string_view content, std::optional<std::string> pending,
                 std::string_view index_key = "faults") {
    with_db([&](db::Connection& c) {
      c.run("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, "
            "pending_additions_md, version, updated_at) VALUES (?1, 'org-1', 'etcher', ?4, 'F', 'F', ?2, ?3, 4, "
            "'2026-01-01T00:00:00.000Z')",
            {db::Value(id), db::Value(content), db::Value(pending), db::Value(index_key)});
    });
  }
  // Numbers come back as text as well, hence counts and versions are compared with strings such as
  // "5".
  std::optional<std::string> text(std::string_view sql) {
    return with_db([&](db::Connection& c) { return c.query_text(sql); });
  }
  std::string now() const { return format_iso_millis(t.clock->now()); }
  testing::TestCore t;
};

// B is already stored, so "B\n\nC" adds just C. The number 7 given as content_md is no text and
// adds nothing. Two texts in one call raise the version once, from 4 to 5.
TEST_F(IndexMergeTest, MergesParagraphsIntoTheStoredIndex) {
  add_index("k-1", "A\n\nB", std::nullopt);
  with_db([&](db::Connection& c) {
    merge_knowledge_index_text(c, *t.clock, "org-1", "k-1",
                               {Json{{"content_md", "B\n\nC"}, {"pending_additions_md", "P"}},
                                Json{{"content_md", 7}, {"pending_additions_md", "P\n\nQ"}}});
  });
  EXPECT_EQ(text("SELECT content_md FROM knowledge_indexes"), "A\n\nB\n\nC");
  EXPECT_EQ(text("SELECT pending_additions_md FROM knowledge_indexes"), "P\n\nQ");
  EXPECT_EQ(text("SELECT version FROM knowledge_indexes"), "5");
  EXPECT_EQ(text("SELECT updated_at FROM knowledge_indexes"), now());
  EXPECT_EQ(text("SELECT reason || ':' || record_id FROM versions"), "agent:k-1");

  // Nothing to add still counts as a change of the index.
  with_db([&](db::Connection& c) { merge_knowledge_index_text(c, *t.clock, "org-1", "k-1", {}); });
  EXPECT_EQ(text("SELECT version FROM knowledge_indexes"), "6");

  // Caught by hand because both the kind and the message of the error are checked.
  try {
    with_db([&](db::Connection& c) { merge_knowledge_index_text(c, *t.clock, "org-1", "absent", {}); });
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Database);
    EXPECT_EQ(e.display(), "Database error: Query returned no rows");
  }
}

TEST_F(IndexMergeTest, FoldsIntoTheTwin) {
  struct Case {
    const char* name;
    bool with_base;
    const char* twin_content;
  };
  const Case cases[] = {
      {"the local copy was edited: both are added", false, "T\n\nI\n\nL"},
      {"the local copy is as it was synced: only the incoming texts", true, "T\n\nI"},
  };
  for (const auto& k : cases) {
    // Each case needs its own start: the twin left by the one before already holds the merged
    // text.
    with_db([](db::Connection& c) { c.run("DELETE FROM knowledge_indexes"); });
    add_index("twin", "T", std::nullopt);
    add_index("copy", "L", std::nullopt, "faults (older)");
    const Json local = {{"id", "copy"}, {"content_md", "L"}, {"pending_additions_md", nullptr}};
    const Json incoming = {{"id", "copy"}, {"content_md", "I"}, {"pending_additions_md", nullptr}};
    std::optional<Json> base;
    if (k.with_base) base = Json{{"id", "copy"}, {"content_md", "L"}, {"pending_additions_md", nullptr}};
    with_db([&](db::Connection& c) {
      merge_index_into_twin(c, *t.clock, "org-1", "twin", "copy", local, incoming, base);
    });
    EXPECT_EQ(text("SELECT group_concat(id) FROM knowledge_indexes"), "twin") << k.name;
    EXPECT_EQ(text("SELECT content_md FROM knowledge_indexes"), k.twin_content) << k.name;
  }
}

// The twin is absorbed only if its row exists and the tree has a tombstone file for it; the steps
// take away one condition at a time.
TEST_F(IndexMergeTest, AbsorbsADeletedTwin) {
  const auto& indexes = *find_synced_table("knowledge_indexes");
  testing::TempDir tree;
  auto absorb = [&](Json& incoming) {
    return with_db(
        [&](db::Connection& c) { return absorb_deleted_twin(c, *t.clock, tree.path(), indexes, "org-1", "twin", incoming); });
  };
  add_index("twin", "A\n\nB", "P");

  Json incoming = {{"id", "new"}, {"content_md", "A\n\nB\n\nC"}, {"pending_additions_md", "P"},
                   {"version", 3}, {"updated_at", "2026-02-01T00:00:00.000Z"}};
  EXPECT_FALSE(absorb(incoming));  // no deletion of the twin in the tree
  EXPECT_EQ(text("SELECT count(*) FROM knowledge_indexes"), "1");

  const auto path = tree.path() / tombstone_file_path("knowledge_indexes", "twin");
  create_dirs(path.parent_path());
  // The file's presence is what counts, so its content can be anything.
  write_file_atomic(path, "not even parsed");
  // absorb may change the record it is given, so a copy is kept to show that it did not: with
  // nothing to add, even version and updated_at stay.
  const Json as_came = incoming;
  EXPECT_TRUE(absorb(incoming));  // everything of the twin is already there
  EXPECT_TRUE(json_equal_strict(incoming, as_came));
  EXPECT_EQ(text("SELECT count(*) FROM knowledge_indexes"), "0");
  // The removed twin can still be found among the versions.
  EXPECT_EQ(text("SELECT count(*) FROM versions WHERE record_id = 'twin'"), "1");
  EXPECT_FALSE(absorb(incoming));  // the twin is gone

  // This time the twin has something to give: D joins A, and Q fills the pending text the incoming
  // record lacks. The record is thereby changed, so it gets a new stamp and its version goes up by
  // one.
  add_index("twin", "A\n\nD", "Q");
  Json fresh = {{"id", "new"}, {"content_md", "A"}, {"version", 2.0}, {"updated_at", "old"}};
  EXPECT_TRUE(absorb(fresh));
  EXPECT_EQ(fresh["content_md"], "A\n\nD");
  EXPECT_EQ(fresh["pending_additions_md"], "Q");
  EXPECT_EQ(fresh["updated_at"], now());
  EXPECT_TRUE(json_equal_strict(fresh["version"], Json(2)));  // a floating version counts as 1
}

}  // namespace
}  // namespace zelt::sync
