#include "git_sync/connect/repository_contents.h"

#include <gtest/gtest.h>

#include "support/sync_tree.h"

namespace zelt::git_sync {
namespace {

TEST(RepositoryContentsTest, RecordsAreCountedPerTableAndMachinesNewestFirst) {
  testing::SyncTreeBuilder tree;
  tree.record("kb_nodes", Json{{"id", "n-1"}, {"updated_at", "2026-01-01T00:00:00.000Z"}});
  tree.record("kb_nodes", Json{{"id", "n-2"}, {"updated_at", "2026-01-01T00:00:00.000Z"}});
  tree.record("investigations", Json{{"id", "c-1"}, {"updated_at", "2026-01-01T00:00:00.000Z"}});
  tree.put("machines/a.json", R"({"id":"m-a","name":"Old","app_version":"0.3.1","last_export":"2026-01-01"})");
  tree.put("machines/b.json", R"({"id":"m-b","name":"New","last_export":"2026-03-01"})");
  tree.put("machines/c.json", "not json at all");
  tree.put("machines/d.json", R"({"id":"m-d","name":7,"last_export":"2026-03-01"})");
  tree.put("machines/e.json", R"(["m-e"])");
  tree.put("machines/nested/f.json", R"({"id":"m-f","name":"Nested"})");

  EXPECT_EQ(count_repository_records(tree.root(), "kb_nodes"), 2u);
  EXPECT_EQ(count_repository_records(tree.root(), "investigations"), 1u);
  EXPECT_EQ(count_repository_records(tree.root(), "kb_documents"), 0u);
  EXPECT_EQ(count_repository_records(tree.root() / "missing", "kb_nodes"), 0u);

  const std::vector<RepositoryMachine> expected = {
      {"m-b", "New", "", "2026-03-01"},  // equal last_export: listing order
      {"m-d", "", "", "2026-03-01"},
      {"m-a", "Old", "0.3.1", "2026-01-01"},
  };
  EXPECT_EQ(read_repository_machines(tree.root()), expected);
  EXPECT_TRUE(read_repository_machines(tree.root() / "missing").empty());
}

TEST(RepositoryContentsTest, ALocalDocumentIsSharedOnceWhateverTheRepositoryHoldsTwice) {
  testing::SyncTreeBuilder tree;
  tree.record("kb_documents", Json{{"id", "d-1"}, {"file_hash", "h-twice"}, {"uploaded_at", "t"}});
  tree.record("kb_documents", Json{{"id", "d-2"}, {"file_hash", "h-twice"}, {"uploaded_at", "t"}});
  tree.record("kb_documents", Json{{"id", "d-3"}, {"file_hash", "h-once"}, {"uploaded_at", "t"}});
  EXPECT_EQ(count_shared_documents(tree.root(), {"h-twice", "h-once", "h-absent"}), 2u);
  EXPECT_EQ(count_shared_documents(tree.root(), {}), 0u);
}

}  // namespace
}  // namespace zelt::git_sync
