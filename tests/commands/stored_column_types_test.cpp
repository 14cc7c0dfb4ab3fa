/*
 * Writes values of the wrong storage class straight into the tables and checks how the sync
 * commands answer. The lists and the document search refuse the whole call with a database error
 * that points to the column, while unreadable JSON text and NULL in an optional column are let
 * through. Resolving a conflict answers differently: such a row is treated as a conflict that is
 * not there. Each test plants its rows through the fixture's sql and then calls the command as the
 * signed-in person of org-1.
 */
#include <gtest/gtest.h>

#include "commands/signed_in_fixture.h"

namespace zelt {
namespace {

using testing::kPersonal;

// The front end can write any value into any column through the SQL bridge.
// The lists read their text columns strictly: a row holding another storage
// class (or text that is not UTF-8) fails the whole call as a database error
// instead of being shown converted.
struct StoredColumnTypesTest : testing::SignedInFixture {};

TEST_F(StoredColumnTypesTest, ARowOfAnotherTypeFailsTheWholeList) {
  struct Case {
    const char* what;
    const char* rows;  // SQL that writes the rows
    const char* command;
    const char* failure;  // the start of the refusal; nullptr: the call succeeds
  };
  // The index in a failure is the zero-based place of the column in the command's own query, so
  // path at 2 and report_json at 5 pin the order of the selected columns. CAST(X'ff' AS TEXT)
  // changes only the storage class and keeps the byte, which UTF-8 never uses, so the value passes
  // as Text and fails as a conversion error instead of an invalid type.
  const Case cases[] = {
      {"history, a path that is a blob",
       "INSERT INTO sync_log (id, kind, path, report_json, created_at, space_id) "
       "VALUES ('l1', 'sync', X'00ff', '{}', '2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_history", "Database error: Invalid column type Blob at index: 2, name: path"},
      {"history, a report that is a blob",
       "INSERT INTO sync_log (id, kind, report_json, created_at, space_id) "
       "VALUES ('l1', 'sync', X'7b7d', '2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_history", "Database error: Invalid column type Blob at index: 5, name: report_json"},
      {"history, a row without an id",
       "INSERT INTO sync_log (id, kind, report_json, created_at, space_id) "
       "VALUES (NULL, 'sync', '{}', '2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_history", "Database error: Invalid column type Null at index: 0, name: id"},
      {"history, text that is not UTF-8",
       "INSERT INTO sync_log (id, kind, peer_machine, report_json, created_at, space_id) "
       "VALUES ('l1', 'import', CAST(X'ff' AS TEXT), '{}', '2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_history", "Database error: Conversion error from type Text at index: 3"},
      {"history, NULL where NULL may be",
       "INSERT INTO sync_log (id, kind, path, peer_machine, report_json, created_at, space_id) "
       "VALUES ('l1', 'sync', NULL, NULL, 'not json', '2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_history", nullptr},
      {"conflicts, a remote machine that is a blob",
       "INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, remote_machine, "
       "created_at, space_id) VALUES ('c1', 'kb_nodes', 'n1', 'local', '{}', '{}', X'01', "
       "'2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_conflicts", "Database error: Invalid column type Blob at index: 4, name: remote_machine"},
      {"conflicts, unreadable JSON is no failure",
       "INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, created_at, space_id) "
       "VALUES ('c1', 'kb_nodes', 'n1', 'local', 'not json', '[]', '2026-02-01T10:00:00.000Z', 'org-1')",
       "sync_conflicts", nullptr},
      {"recently deleted, a machine that is a blob",
       "INSERT INTO deleted_records (table_name, record_id, org_id, row_json, machine_id, deleted_at) "
       "VALUES ('kb_documents', 'd1', 'org-1', '{\"id\":\"d1\"}', X'02', '2026-02-01T10:00:00.000Z')",
       "deleted_list", "Database error: Invalid column type Blob at index: 4, name: machine_id"},
      {"recently deleted, a row that is not JSON is only left out",
       "INSERT INTO deleted_records (table_name, record_id, org_id, row_json, deleted_at) "
       "VALUES ('kb_documents', 'd1', 'org-1', 'not json', '2026-02-01T10:00:00.000Z')",
       "deleted_list", nullptr},
  };
  for (const auto& c : cases) {
    // The cases reuse ids such as l1 and c1, and a bad row left behind would fail the next list
    // too, so each case starts from empty tables.
    sql("DELETE FROM sync_log; DELETE FROM sync_conflicts; DELETE FROM deleted_records;");
    sql(c.rows);
    Answer a = call(c.command, {{"org_id", kPersonal}});
    if (!c.failure) {
      EXPECT_TRUE(a.ok) << c.what << ": " << a.value;
      continue;
    }
    // Has to stop here on an unexpected success, because the next line reads the value as a
    // string.
    ASSERT_FALSE(a.ok) << c.what;
    // rfind with position 0 is a starts-with test, so the wording after the given start may
    // differ.
    EXPECT_EQ(a.value.get<std::string>().rfind(c.failure, 0), 0u) << c.what << ": " << a.value;
  }
}

TEST_F(StoredColumnTypesTest, TheLocalDocumentSearchReadsItsColumnsStrictly) {
  sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, "
      "file_hash) VALUES ('d1', 'org-1', 'a.pdf', 'A.pdf', 'application/pdf', 'documents/a.pdf', 1, 'user-1', 'h1')");
  Json found = ok("sync_find_document_by_hash", {{"hash", "h1"}});
  // The row was stored without a machine, which comes back as an empty machine_id but a null
  // machine_name.
  EXPECT_EQ(dump_compact(found["local"]),
            R"({"document_id":"d1","original_name":"A.pdf","machine_id":"","machine_name":null})");

  // SQLite does not convert a blob stored in a text column, so the same document is still found by
  // its hash and only reading its name fails.
  sql("UPDATE kb_documents SET original_name = X'00' WHERE id = 'd1'");
  EXPECT_EQ(error("sync_find_document_by_hash", {{"hash", "h1"}}),
            "Database error: Invalid column type Blob at index: 1, name: original_name");
}

TEST_F(StoredColumnTypesTest, AConflictWhoseColumnsAreOfAnotherTypeIsNotFound) {
  // c1 has a blob in its content, c2 one in its space. c2 gets the sentence an unknown id gets, as
  // its space cannot be read; c1 passes that step and fails when the conflict itself is loaded.
  sql("INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, space_id) "
      "VALUES ('c1', 'kb_nodes', 'n1', 'local', X'7b7d', '{}', 'org-1');"
      "INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, space_id) "
      "VALUES ('c2', 'kb_nodes', 'n1', 'local', '{}', '{}', X'01');");
  EXPECT_EQ(error("sync_resolve_conflict", {{"id", "c1"}, {"action", "keep"}}), "Not found: Conflict not found");
  EXPECT_EQ(error("sync_resolve_conflict", {{"id", "c2"}, {"action", "keep"}}), "That decision is no longer open.");
}

}  // namespace
}  // namespace zelt
