#include <gtest/gtest.h>

#include "core/files.h"
#include "sync/two_computers.h"

namespace zelt::sync {
namespace {

using testing_sync::Computer;

// Deletion times come from the database's own clock, so the computers run on
// the real time here.
void catch_up(Computer& computer) { computer.t.clock->set(std::chrono::system_clock::now()); }

void sign_in_now(Computer& computer) {
  catch_up(computer);
  Answer signed_in = computer.t.call("git_sync_set_context", R"({"args":{"org_id":"org-1"}})");
  ASSERT_TRUE(signed_in.ok) << signed_in.value;
}

Json restore(Computer& computer, const std::string& table, const std::string& id) {
  Answer a = computer.t.call("deleted_restore",
                             dump_compact(Json{{"args", {{"org_id", "org-1"}, {"table", table}, {"id", id}}}}));
  EXPECT_TRUE(a.ok) << a.value;
  return a.value;
}

// A restore travels as a restore: the other computer, which applied the
// deletion, gets the record back, and so does a computer that never saw it.
TEST(RestoreRoundTripTest, ARestoredManualComesBackOnTheOtherComputers) {
  Computer a("m-a"), b("m-b");
  sign_in_now(a);
  sign_in_now(b);
  zelt::testing::TempDir shared;
  const auto folder = shared / "tree";
  create_dirs(folder);

  a.sql(R"sql(
    INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by)
      VALUES ('doc-1', 'org-1', 'pump.pdf', 'Pump manual', 'application/pdf', 'pump.pdf', 10, 'user-1');
    INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content) VALUES
      ('k-1', 'org-1', 'doc-1', 'fact', 'Seal', ''), ('k-2', 'org-1', 'doc-1', 'fact', 'Rotor', '');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l-1', 'k-1', 'k-2', 'related');
  )sql");
  a.export_to(folder);
  b.import_from(folder);
  ASSERT_EQ(b.query_int("SELECT count(*) FROM kb_nodes"), 2);

  a.sql("DELETE FROM kb_documents WHERE id = 'doc-1';");
  a.export_to(folder);
  b.import_from(folder);
  ASSERT_EQ(b.query_int("SELECT count(*) FROM kb_documents"), 0);
  ASSERT_EQ(b.query_int("SELECT count(*) FROM kb_links"), 0);

  catch_up(a);
  EXPECT_EQ(restore(a, "kb_documents", "doc-1")["rows"], 4);
  EXPECT_EQ(a.export_to(folder).tombstones, 0u);
  catch_up(b);
  auto back = b.import_from(folder);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_documents WHERE id = 'doc-1'"), 1);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_nodes WHERE document_id = 'doc-1'"), 2);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM kb_links WHERE id = 'l-1'"), 1);
  EXPECT_TRUE(back.changed);
  EXPECT_EQ(b.query_int("SELECT count(*) FROM sync_restores"), 4);

  // A third computer joining later takes the records, not the old deletions.
  Computer c("m-c");
  sign_in_now(c);
  c.import_from(folder);
  EXPECT_EQ(c.query_int("SELECT count(*) FROM kb_documents WHERE id = 'doc-1'"), 1);
  EXPECT_EQ(c.query_int("SELECT count(*) FROM kb_links WHERE id = 'l-1'"), 1);
}

}  // namespace
}  // namespace zelt::sync
