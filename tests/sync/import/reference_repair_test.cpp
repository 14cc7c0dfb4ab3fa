/*
 * Checks how repair_foreign_keys settles references that an import has left broken. Depending on
 * the column and table, it points the reference at the local user or the target space, sets it to
 * NULL, drops the row, or refuses the whole import with an AppError. It works in passes, since
 * dropping one row can orphan another. Violations recorded beforehand with
 * record_foreign_key_violations are left alone. Afterwards note_dropped_orphans turns the drop
 * counts into a warning and corrects the insert totals.
 */
#include <gtest/gtest.h>

#include "sync/import/reference_repair.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

// A set-up database; each test works inside one transaction with foreign keys
// deferred, as an import does, and leaves it to roll back.
struct RepairDb {
  testing::TestCore t;
  // p-9 is a personal space with a user of its own, while team-x starts without one. Passing one
  // or the other as the target decides whether a missing user can be replaced.
  RepairDb() {
    t.setup();
    sql(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES ('p-9', 'Mine', 'p-9', 'personal'),
                                                              ('team-x', 'X', 'team-x', 'team');
      INSERT INTO users (id, org_id, name, email) VALUES ('p-9', 'p-9', 'Pat', 'pat@example.org');
      INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'p-9', 'fact', 'N1', ''),
                                                                          ('n-2', 'p-9', 'fact', 'N2', '');
    )sql");
  }
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  // Rows written with foreign keys off: references broken before any import.
  void broken_before(const std::string& text) { sql("PRAGMA foreign_keys = OFF;" + text + "PRAGMA foreign_keys = ON;"); }
  template <class F>
  void in_import(F&& f) {
    db::with_database(t->database(), [&](db::Connection& c) {
      db::Transaction tx(c);
      // SQLite drops this setting at the end of each transaction, so it has to be set after the
      // transaction has begun. With it, a broken reference fails at commit and not at the insert,
      // which gives the repair time to act.
      c.exec_batch("PRAGMA defer_foreign_keys = ON;");
      f(c);
    });
  }
};

// A query without a value gives -1, which no count can be, so it cannot pass for 0 rows.
std::int64_t count(db::Connection& c, const std::string& sql) { return c.query_int(sql).value_or(-1); }

TEST(ForeignKeyRepairTest, UnknownUserInANotNullColumnBecomesTheSpacesUser) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch("INSERT INTO kb_reviews (id, node_id, reviewer_id, action) VALUES ('r-1', 'n-1', 'ghost', 'ok');");
    ImportReport report;
    // The column cannot be NULL, so the repair needs a user who exists here and takes the one of
    // p-9. The row survives and counts as relaxed, not as dropped.
    repair_foreign_keys(c, "p-9", report);
    EXPECT_EQ(c.query_text("SELECT reviewer_id FROM kb_reviews WHERE id = 'r-1'"), "p-9");
    EXPECT_EQ(report.references_relaxed, 1u);
    EXPECT_TRUE(report.orphans_dropped.empty());
  });
}

TEST(ForeignKeyRepairTest, UnknownUserWithoutAUserHereDropsTheRow) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch("INSERT INTO kb_reviews (id, node_id, reviewer_id, action) VALUES ('r-1', 'n-1', 'ghost', 'ok');");
    ImportReport report;
    // The same row as in the test before, but team-x has no user to put in, and the column does
    // not allow NULL. Dropping the row is what remains.
    repair_foreign_keys(c, "team-x", report);
    EXPECT_EQ(count(c, "SELECT count(*) FROM kb_reviews"), 0);
    EXPECT_EQ(report.orphans_dropped.at("kb_reviews"), 1u);
    EXPECT_EQ(report.references_relaxed, 0u);
  });
}

TEST(ForeignKeyRepairTest, NullableReferenceToATableThatDoesNotTravelBecomesNull) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch("UPDATE kb_nodes SET reviewed_by = 'ghost' WHERE id = 'n-1';");
    ImportReport report;
    // p-9 has a user who could stand in, but a column that allows NULL is cleared instead, so the
    // node is not credited to someone who did not act on it.
    repair_foreign_keys(c, "p-9", report);
    EXPECT_EQ(count(c, "SELECT count(*) FROM kb_nodes WHERE id = 'n-1' AND reviewed_by IS NULL"), 1);
    EXPECT_EQ(report.references_relaxed, 1u);
  });
}

TEST(ForeignKeyRepairTest, MissingSpaceBecomesTheTargetSpace) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch("INSERT INTO ontology_nodes (id, org_id, name, node_type) VALUES ('o-1', 'elsewhere', 'O', 'tool');");
    ImportReport report;
    repair_foreign_keys(c, "p-9", report);
    // A row whose space is unknown here is kept and moved into the target space, not dropped as an
    // orphan.
    EXPECT_EQ(c.query_text("SELECT org_id FROM ontology_nodes WHERE id = 'o-1'"), "p-9");
    EXPECT_EQ(report.references_relaxed, 1u);
  });
}

TEST(ForeignKeyRepairTest, LinkToADeletedNodeIsDroppedWithItsSyncTraces) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch(R"sql(
      INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l-1', 'n-1', 'gone', 'related');
      INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('kb_links', 'l-1', 'x');
    )sql");
    ImportReport report;
    // Set by hand as if three rows had been imported, one of them this link. The repair counts the
    // drop, and note_dropped_orphans then takes it off both totals, giving 2 and 0.
    report.inserted = 3;
    report.per_table["kb_links"].inserted = 1;
    repair_foreign_keys(c, "p-9", report);
    EXPECT_EQ(count(c, "SELECT count(*) FROM kb_links"), 0);
    // The delete trigger's tombstone is gone again, and so is the seen stamp.
    EXPECT_EQ(count(c, "SELECT count(*) FROM sync_tombstones WHERE record_id = 'l-1'"), 0);
    EXPECT_EQ(count(c, "SELECT count(*) FROM sync_seen WHERE record_id = 'l-1'"), 0);
    EXPECT_EQ(report.orphans_dropped, (std::map<std::string, Count>{{"kb_links", 1}}));

    note_dropped_orphans(report);
    EXPECT_EQ(report.warnings, std::vector<std::string>{
                                   "1 record in kb_links referred to rows that are not in your organization and were "
                                   "left out."});
    EXPECT_EQ(report.inserted, 2u);
    EXPECT_EQ(report.per_table.at("kb_links").inserted, 0u);
  });
}

TEST(ForeignKeyRepairTest, ChatMessageOfAMissingSessionIsDropped) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch("INSERT INTO chat_messages (id, session_id, role, content) VALUES ('m-1', 's-gone', 'user', 'hi');");
    ImportReport report;
    repair_foreign_keys(c, "p-9", report);
    EXPECT_EQ(count(c, "SELECT count(*) FROM chat_messages"), 0);
    EXPECT_EQ(report.orphans_dropped.at("chat_messages"), 1u);
  });
}

TEST(ForeignKeyRepairTest, OrphansOfTwoTablesAreNamedInOrder) {
  ImportReport report;
  // The map is sorted by table name, so chat_messages comes first in the warning whatever the
  // order here. The total is 2 + 1 = 3. Taking 3 from the 1 inserted stops at 0, and kb_links goes
  // from 5 to 3.
  report.orphans_dropped = {{"kb_links", 2}, {"chat_messages", 1}};
  report.inserted = 1;  // never below 0
  report.per_table["kb_links"].inserted = 5;
  note_dropped_orphans(report);
  EXPECT_EQ(report.warnings, std::vector<std::string>{
                                 "3 records in chat_messages, kb_links referred to rows that are not in your "
                                 "organization and were left out."});
  EXPECT_EQ(report.inserted, 0u);
  EXPECT_EQ(report.per_table.at("kb_links").inserted, 3u);
  // Subtracting must not create an entry for a table that had none.
  EXPECT_FALSE(report.per_table.contains("chat_messages"));

  ImportReport none;
  note_dropped_orphans(none);
  EXPECT_TRUE(none.warnings.empty());
}

TEST(ForeignKeyRepairTest, BrokenReferenceFromATableThatDoesNotTravelRefuses) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    c.exec_batch("INSERT INTO issues (id, org_id, title, reporter_id) VALUES ('i-1', 'org-1', 'T', 'ghost');");
    ImportReport report;
    try {
      // Rows in issues do not come from the import, so the repair may neither change nor drop them
      // and gives up. The try block is there because the test checks the kind and the wording too,
      // not just that something is thrown.
      repair_foreign_keys(c, "p-9", report);
      FAIL() << "no refusal";
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Other);
      EXPECT_EQ(e.display(),
                "Import rolled back: rows in issues refer to rows this machine does not have. Nothing was changed.");
    }
  });
}

// References broken before the import began are not its doing: they neither
// refuse it nor are they repaired by it, while what the import broke still is.
TEST(ForeignKeyRepairTest, PreexistingViolationsAreLeftAsTheyWere) {
  RepairDb d;
  d.broken_before(R"sql(
    INSERT INTO issues (id, org_id, title, reporter_id) VALUES ('i-old', 'org-1', 'T', 'ghost');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l-old', 'n-1', 'gone', 'related');
  )sql");
  d.in_import([&](db::Connection& c) {
    // Has to be taken before the insert below, otherwise l-new would count as old damage and be
    // left in place. The two entries are the reporter of i-old and the target of l-old.
    const auto before = record_foreign_key_violations(c);
    EXPECT_EQ(before.size(), 2u);
    c.exec_batch(
        "INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l-new', 'n-2', 'gone', 'x');");
    ImportReport report;
    repair_foreign_keys(c, "p-9", report, before);
    EXPECT_EQ(count(c, "SELECT count(*) FROM issues WHERE id = 'i-old' AND reporter_id = 'ghost'"), 1);
    EXPECT_EQ(count(c, "SELECT count(*) FROM kb_links WHERE id = 'l-old'"), 1);
    EXPECT_EQ(count(c, "SELECT count(*) FROM kb_links WHERE id = 'l-new'"), 0);
    EXPECT_EQ(report.orphans_dropped, (std::map<std::string, Count>{{"kb_links", 1}}));
    EXPECT_EQ(report.references_relaxed, 0u);
    // Measured against the earlier record nothing new is broken, while a plain count still finds
    // the two old violations.
    EXPECT_EQ(count_foreign_key_violations(c, before), 0u);
    EXPECT_EQ(count_foreign_key_violations(c), 2u);
  });
}

TEST(ForeignKeyRepairTest, PreexistingViolationStillRefusesAnImportThatDoesNotKnowIt) {
  RepairDb d;
  d.broken_before("INSERT INTO issues (id, org_id, title, reporter_id) VALUES ('i-old', 'org-1', 'T', 'ghost');");
  d.in_import([&](db::Connection& c) {
    ImportReport report;
    // Without the earlier record the repair cannot tell old damage from new, so the same row that
    // was tolerated above now stops the import.
    EXPECT_THROW(repair_foreign_keys(c, "p-9", report), AppError);
  });
}

// A table of the same name as a synced one whose rows name each other without
// an action on delete: each dropped row orphans the next.
db::Connection chain_db(int length) {
  auto c = db::Connection::open_memory();
  c.exec_batch(
      "PRAGMA foreign_keys = ON;"
      "CREATE TABLE ontology_nodes (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES ontology_nodes(id));"
      "BEGIN; PRAGMA defer_foreign_keys = ON;");
  for (int i = 1; i <= length; ++i) {
    c.run("INSERT INTO ontology_nodes (id, parent_id) VALUES (?1, ?2)",
          {db::Value("o" + std::to_string(i)), db::Value("o" + std::to_string(i - 1))});
  }
  // The repair clears the tombstone and seen stamp of a dropped row, so both tables must exist
  // here, if only with the two columns that name a record.
  c.exec_batch("CREATE TABLE sync_tombstones (table_name TEXT, record_id TEXT);"
               "CREATE TABLE sync_seen (table_name TEXT, record_id TEXT);");
  return c;
}

TEST(ForeignKeyRepairTest, OrphansOfOrphansAreSettledPassByPass) {
  auto c = chain_db(3);
  ImportReport report;
  repair_foreign_keys(c, "p-9", report);
  EXPECT_EQ(c.query_int("SELECT count(*) FROM ontology_nodes"), 0);
  // One row falls in each pass: o1, then o2, then o3. After that nothing is broken, so the repair
  // returns normally.
  EXPECT_EQ(report.orphans_dropped.at("ontology_nodes"), 3u);
}

TEST(ForeignKeyRepairTest, ReferencesStillBrokenAfterEightPassesRefuse) {
  auto c = chain_db(9);
  ImportReport report;
  try {
    repair_foreign_keys(c, "p-9", report);
    FAIL() << "no refusal";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(),
              "Import rolled back: some records refer to rows this machine does not have. Nothing was changed.");
  }
  // Eight passes drop o1 to o8, and o9 still names the missing o8, so the repair refuses. The
  // report is not reset by the throw and keeps the eight drops, though the caller is expected to
  // roll them back.
  EXPECT_EQ(report.orphans_dropped.at("ontology_nodes"), 8u);
}

TEST(ForeignKeyRepairTest, PragmaReaders) {
  RepairDb d;
  d.in_import([&](db::Connection& c) {
    EXPECT_EQ(foreign_key_column(c, "kb_links", 99), std::nullopt);
    EXPECT_TRUE(column_is_nullable(c, "kb_nodes", "reviewed_by"));
    EXPECT_FALSE(column_is_nullable(c, "kb_reviews", "reviewer_id"));
    // An unknown column counts as nullable, so a true result does not prove that the column
    // exists.
    EXPECT_TRUE(column_is_nullable(c, "kb_reviews", "no_such_column"));
    EXPECT_EQ(find_local_user(c, "p-9"), "p-9");
    EXPECT_EQ(find_local_user(c, "team-x"), std::nullopt);
    // nobody-here has the earlier joined_at, yet user-2 is found below, so joining first is not
    // enough for a member to be chosen.
    c.exec_batch("INSERT INTO space_members (space_id, user_id, status, joined_at) VALUES "
                 "('team-x', 'nobody-here', 'active', '2026-01-01'), ('team-x', 'user-2', 'active', '2026-02-01');");
    EXPECT_EQ(find_local_user(c, "team-x"), "user-2");
    // The last argument is the number of columns to read, and their values are joined with a bar.
    // A rowid without a row and a statement that cannot run both give no key instead of throwing.
    EXPECT_EQ(read_row_key(c, "SELECT id, title FROM kb_nodes WHERE rowid = ?1",
                           *c.query_int("SELECT rowid FROM kb_nodes WHERE id = 'n-1'"), 2),
              "n-1|N1");
    EXPECT_EQ(read_row_key(c, "SELECT id FROM kb_nodes WHERE rowid = ?1", -5, 1), std::nullopt);
    EXPECT_EQ(read_row_key(c, "SELECT nonsense", 1, 1), std::nullopt);
  });
}

TEST(ForeignKeyRepairTest, RollbackErrorWordsTheFailure) {
  // The text of the database error is kept behind a prefix, but the kind changes to Other, the
  // same kind the repair's own refusal has.
  auto e = rollback_error(AppError::database("FOREIGN KEY constraint failed"));
  EXPECT_EQ(e.kind(), AppError::Kind::Other);
  EXPECT_EQ(e.display(), "Import rolled back: FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace zelt::sync
