/*
 * Drives the sync record commands through one zeltctl process and checks the answers by their
 * position in the input. The lines build on one another: plain SQL puts in a log row and a
 * document, commands read them back, then the document is deleted, listed, restored and gone from
 * the list again. Moving or adding a line shifts the later indexes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::run_lines;
using testing_ctl::sql;

TEST(ZeltctlSyncRecordsTest, HistoryDeletedRecordsConflictsAndDocumentsInOneProcess) {
  testing::TempDir dir;
  const Json personal = {{"org_id", "org-1"}};
  // Entries 1, 2, 5 and 7 only prepare state for the lines after them, and their answers are not
  // checked.
  auto answers = run_lines(
      dir / "data",
      {
          "sync_history " + args(personal),  // 0: nobody signed in
          "git_sync_set_context " + args(personal),
          sql("INSERT INTO sync_log (id, kind, report_json, created_at, space_id) VALUES ('s-1', 'sync', "
              "'{\"report\":{\"import\":{\"rows\":[]}}}', '2026-02-01T10:00:00.000Z', 'org-1')"),
          "sync_history " + args({{"org_id", "org-1"}, {"limit", 0}}),  // 3
          "sync_news " + args({{"org_id", "org-1"}, {"since", "2027-01-01T00:00:00.000Z"}}),  // 4
          sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
              "uploaded_by, file_hash) VALUES ('doc-1', 'org-1', 'p.pdf', 'Pump', 'application/pdf', 'p.pdf', 1, "
              "'user-1', 'h-1')"),
          "sync_find_document_by_hash " + args({{"hash", "h-1"}, {"org_id", "org-1"}}),  // 6
          sql("DELETE FROM kb_documents WHERE id = 'doc-1'"),
          "deleted_list " + args(personal),  // 8
          "deleted_restore " + args({{"org_id", "org-1"}, {"table", "kb_documents"}, {"id", "doc-1"}}),  // 9
          "deleted_list " + args(personal),  // 10
          "sync_conflicts " + args(personal),  // 11
          "sync_resolve_conflict " + args({{"id", "gone"}, {"action", "keep"}}),  // 12
      });
  ASSERT_EQ(answers.size(), 13u);
  EXPECT_EQ(answers[0], "err \"No one is signed in\"");
  // rfind with start 0 can match only at the front, so this pins the beginning of the answer and
  // leaves its tail open. A limit of 0 still yields the row.
  EXPECT_EQ(answers[3].rfind("ok [{\"id\":\"s-1\",\"kind\":\"sync\",\"path\":null,\"peer_machine\":null,", 0), 0u)
      << answers[3];
  // The log row put in above is from 2026-02-01, before the since of 2027-01-01, so it is not
  // news.
  EXPECT_EQ(answers[4], "ok {\"rows\":[],\"knowledge_by\":{}}");
  EXPECT_EQ(answers[6],
            "ok {\"local\":{\"document_id\":\"doc-1\",\"original_name\":\"Pump\",\"machine_id\":\"\","
            "\"machine_name\":null},\"remote\":[]}");
  // A plain SQL DELETE is enough to put the document in this list, title included.
  EXPECT_EQ(answers[8].rfind("ok [{\"table\":\"kb_documents\",\"id\":\"doc-1\",\"kind\":\"manual\",\"title\":\"Pump\",",
                             0),
            0u)
      << answers[8];
  EXPECT_EQ(answers[9], "ok {\"title\":\"Pump\",\"rows\":1,\"left_out\":0,\"first_in_space\":false}");
  EXPECT_EQ(answers[10], "ok []");
  EXPECT_EQ(answers[11], "ok []");
  EXPECT_EQ(answers[12], "err \"That decision is no longer open.\"");
}

}  // namespace
}  // namespace zelt
