/*
 * Checks that snapshot_record_version saves a row's full content into the versions table only when
 * it differs from the newest saved version. The fixture seeds one kb_nodes row, and the tests
 * snapshot it, change it and snapshot again, reading the result back through SQL. Record ids join
 * the key values with "|", so the number of parts has to match the table's key columns.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "sync/merge/record_versions.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

struct VersionsTest : ::testing::Test {
  void SetUp() override {
    t.setup();
    db::with_database(t->database(), [](db::Connection& c) {
      c.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) "
            "VALUES ('n-1', 'org-1', 'fact', 'T', 'C', '2026-01-01')");
    });
  }
  // Returns true when a version was written, and false when nothing changed or the row does not
  // exist.
  bool snapshot(std::string_view table, std::string_view id, std::string_view reason = "agent") {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return snapshot_record_version(c, *t.clock, "org-1", table, id, reason);
    });
  }
  std::int64_t count() {
    return db::with_database(t->database(),
                             [](db::Connection& c) { return *c.query_int("SELECT count(*) FROM versions"); });
  }
  testing::TestCore t;
};

TEST_F(VersionsTest, StoresTheRowOnceUntilItChanges) {
  EXPECT_TRUE(snapshot("kb_nodes", "n-1"));
  EXPECT_FALSE(snapshot("kb_nodes", "n-1"));  // identical to the newest version
  EXPECT_EQ(count(), 1);
  db::with_database(t->database(), [](db::Connection& c) {
    auto st = c.prepare("SELECT org_id, kind, table_name, record_id, reason, machine, content, size, taken_at "
                        "FROM versions");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "org-1");
    EXPECT_EQ(st.text(1), "record");
    EXPECT_EQ(st.text(2), "kb_nodes");
    EXPECT_EQ(st.text(3), "n-1");
    EXPECT_EQ(st.text(4), "agent");
    EXPECT_TRUE(st.is_null(5));
    const auto content = st.text(6);
    // Compact, the names in ascending byte order.
    auto stored = Json::parse(content);
    // Parsing and dumping again must give the same text, which fails if the stored JSON has any
    // extra white space.
    EXPECT_EQ(dump_compact(stored), content);
    std::vector<std::string> names;
    for (auto it = stored.begin(); it != stored.end(); ++it) names.push_back(it.key());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(content.find(R"("title":"T")"), std::string::npos);
    EXPECT_EQ(st.integer(7), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(st.text(8).size(), 24u);  // now_iso
    // Only the title changes and updated_at stays as it was, so the next snapshot succeeds because
    // of the content, not the stamp.
    c.run("UPDATE kb_nodes SET title = 'T2' WHERE id = 'n-1'");
  });
  // Moves time on so that the second version has a later taken_at than the first.
  t.clock->advance(std::chrono::seconds(1));
  EXPECT_TRUE(snapshot("kb_nodes", "n-1", "restore"));
  EXPECT_EQ(count(), 2);
  // The newest version was stored with the reason "restore", so a different reason alone does not
  // make a new version.
  EXPECT_FALSE(snapshot("kb_nodes", "n-1", "agent"));
}

TEST_F(VersionsTest, RefusalsAndMissingRows) {
  try {
    snapshot("organizations", "org-1");
    // Reached only if no exception was thrown.
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "organizations has no versions");
  }
  try {
    // kb_nodes has a single key column, so two parts are refused before any row is looked up.
    snapshot("kb_nodes", "n-1|x");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Malformed record id");
  }
  EXPECT_THROW(snapshot("investigation_links", "i|t|e"), AppError);  // four key columns
  // A well-formed id without a row is no error, unlike the refusals above.
  EXPECT_FALSE(snapshot("kb_nodes", "deleted"));
  EXPECT_EQ(count(), 0);
}

TEST_F(VersionsTest, CaseLinksAreNamedByTheirFourKeys) {
  db::with_database(t->database(), [](db::Connection& c) {
    c.run("INSERT INTO investigations (id, org_id, title, created_by) VALUES ('i-1', 'org-1', 'Case', 'user-1')");
    c.run("INSERT INTO investigation_links VALUES ('i-1', 'issue', 'is-1', 'cause')");
  });
  EXPECT_TRUE(snapshot("investigation_links", "i-1|issue|is-1|cause"));
  // Only the last part differs from the stored link, so the false result shows that the role takes
  // part in the lookup.
  EXPECT_FALSE(snapshot("investigation_links", "i-1|issue|is-1|symptom"));
}

}  // namespace
}  // namespace zelt::sync
