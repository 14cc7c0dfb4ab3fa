/*
 * Checks that marks taken before a batch of deletions allow the deletion records made during that
 * batch to be taken back out, while older ones stay. The first test runs snapshot, clean-up and
 * restore on one connection inside a transaction, then looks at what is left in the deletion
 * tables. The second does the same with the simpler mark that covers deleted_records alone,
 * including a database without that table.
 */
#include <gtest/gtest.h>

#include "sync/import/deletion_marks.h"
#include "sync/import_tree_fixture.h"

namespace zelt::sync {
namespace {

TEST(DeletionMarksTest, WhatTheCleanUpDeletedIsTakenBackOut) {
  testing_import::ImportDb d;
  d.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'N1', ''),
                                                                        ('n-2', 'org-1', 'fact', 'N2', '');
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('c-1', 'org-1', 'Case', 'user-1');
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES ('kb_nodes', 'old', '2026-01-01'),
                                                                           ('kb_nodes', 'n-2', '2026-01-01');
    INSERT INTO deleted_records (table_name, record_id, row_json) VALUES ('kb_nodes', 'old', '{}');
  )sql");
  d.run([&](db::Connection& c) {
    db::Transaction tx(c);
    const auto marks = snapshot_tombstones(c);
    EXPECT_EQ(marks.deleted_records, 1);
    EXPECT_EQ(marks.deleted_case_chats, 0);
    // The test writes nothing to deleted_records here, yet the count goes from 1 to 3, because
    // deleting the two nodes records them. Those two rows are what the restore must remove.
    c.exec_batch(R"sql(
      DELETE FROM kb_nodes WHERE id IN ('n-1', 'n-2');
      INSERT INTO deleted_case_chats (case_id, chat_id) VALUES ('c-1', 's-1');
    )sql");
    EXPECT_EQ(c.query_int("SELECT count(*) FROM deleted_records"), 3);
    restore_tombstones(c, marks);
    // The one from before stays; the new one and the replaced one go.
    EXPECT_EQ(c.query_text("SELECT group_concat(record_id) FROM sync_tombstones"), "old");
    EXPECT_EQ(c.query_int("SELECT count(*) FROM deleted_records"), 1);
    EXPECT_EQ(c.query_int("SELECT count(*) FROM deleted_case_chats"), 0);
    EXPECT_EQ(c.query_int("SELECT count(*) FROM temp.deletions_before"), 0);
    tx.commit();
  });
}

TEST(DeletionMarksTest, DeletedRecordsMark) {
  testing_import::ImportDb d;
  d.run([&](db::Connection& c) {
    EXPECT_EQ(deleted_records_mark(c), 0);
    c.exec_batch("INSERT INTO deleted_records (table_name, record_id, row_json) VALUES ('kb_nodes', 'a', '{}'), "
                 "('kb_nodes', 'b', '{}');");
    const auto mark = deleted_records_mark(c);
    // Row c comes after the mark, so restoring drops it and keeps a and b.
    c.exec_batch("INSERT INTO deleted_records (table_name, record_id, row_json) VALUES ('kb_nodes', 'c', '{}');");
    restore_deleted_records_mark(c, mark);
    EXPECT_EQ(c.query_text("SELECT group_concat(record_id) FROM deleted_records"), "a,b");
  });
  // The test creates no tables on this connection. The mark is then a constant instead of an
  // error, and restoring it must be harmless.
  auto c = db::Connection::open_memory();
  EXPECT_EQ(deleted_records_mark(c), kNoDeletedRecordsMark);
  EXPECT_NO_THROW(restore_deleted_records_mark(c, kNoDeletedRecordsMark));
}

}  // namespace
}  // namespace zelt::sync
