/*
 * Checks the small helpers an export leans on: which tables take part for a given set of include
 * switches, how the pieces of a split file are named, and how progress reports turn into events on
 * the core's bus.
 */
#include <gtest/gtest.h>

#include "support/test_core.h"
#include "sync/export/export_context.h"
#include "sync/tree/export_target.h"

namespace zelt::sync {
namespace {

TEST(ExportContextTest, TablesInTheSync) {
  struct Case {
    std::string table;
    SyncInclude include;
    bool in;
  };
  // The second switch governs the chat tables, and chat_attachments needs the third one too;
  // kb_documents and investigations stay in with every switch off.
  const Case cases[] = {
      {"chat_attachments", {true, true, true}, true},
      {"chat_attachments", {true, true, false}, false},
      {"chat_attachments", {true, false, true}, false},
      {"chat_messages", {true, true, false}, true},
      {"chat_sessions", {true, false, true}, false},
      {"kb_documents", {false, false, false}, true},
      {"investigations", {false, false, false}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(table_in_sync(c.table, c.include), c.in) << c.table;
  EXPECT_EQ(ExportContext{}.part_threshold, 41'943'040u);
}

TEST(ExportContextTest, PieceNames) {
  EXPECT_EQ(piece_path("files/documents/manual.pdf", 0), "files/documents/manual.pdf.part-000");
  EXPECT_EQ(piece_path("a.pdf", 12), "a.pdf.part-012");
  // Three digits is a minimum width, so piece 1000 is not cut short.
  EXPECT_EQ(piece_path("a.pdf", 1000), "a.pdf.part-1000");
  EXPECT_EQ(parts_list_path("a.pdf"), "a.pdf.parts.json");
}

TEST(ExportContextTest, ProgressBecomesEvents) {
  testing::TestCore t;
  auto sink = progress_to_events(t->events());
  report_progress(sink, "records", 3, 21);
  // A null sink is accepted and adds no event, hence the single one below.
  report_progress(nullptr, "ignored", 0, 0);
  auto events = t.events->events_named("sync-progress");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(dump_compact(events[0].payload), R"({"current":3,"phase":"records","total":21})");
}

}  // namespace
}  // namespace zelt::sync
