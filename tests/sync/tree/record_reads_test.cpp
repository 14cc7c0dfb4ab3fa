/*
 * Reads single record and tombstone files for one row and checks what the caller learns from them.
 * Record files go through a reader over a base folder, and a file that can't be used gives no row.
 * Tombstones are weighed against the row in the local database: the answer is true when the
 * deletion should win over the local edit.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "sync/tree/record_files.h"
#include "sync/tree/record_reads.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

// The parent folders are made first, as the tree starts out empty; a second call for the same path
// replaces the file.
void put(const std::filesystem::path& root, const std::string& rel, std::string_view text) {
  create_dirs((root / rel).parent_path());
  write_file_atomic(root / rel, text);
}

TEST(RecordReadsTest, BaseRecordFile) {
  testing::TempDir base;
  const auto& nodes = *find_synced_table("kb_nodes");
  // The id holds a slash, so the file is n_1.json. The lookup below passes the original id and
  // must arrive at the same name.
  put(base.path(), record_file_path("kb_nodes", "n/1"),
      write_record_json(Record{"kb_nodes", "n/1", "2026-01-01", "m", Json{{"id", "n/1"}, {"title", "T"}}}));
  put(base.path(), record_file_path("kb_nodes", "broken"), "{not json");

  auto reader = folder_base_reader(base.path());
  auto row = read_record_file(reader, nodes, "n/1");
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["title"], "T");
  EXPECT_FALSE(read_record_file(reader, nodes, "absent"));
  EXPECT_FALSE(read_record_file(reader, nodes, "broken"));
  // A default-made reader has no folder behind it and also gives no row, just as an absent or
  // broken file does.
  EXPECT_FALSE(read_record_file(BaseReader{}, nodes, "n/1"));
}

struct TombstoneCase {
  const char* name;
  const char* deleted_at;
  const char* local_stamp;
  const char* tombstone_table;
  bool expected;
};

TEST(RecordReadsTest, DeletionAgainstLocalEdit) {
  testing::TestCore t;
  t.setup();
  testing::TempDir tree;
  const auto& nodes = *find_synced_table("kb_nodes");
  // A tie goes to the deletion. That settles the fourth case too: both stamps count as the epoch
  // and are therefore equal. In the last case the deletion is later, but the table named inside
  // the file differs from the one asked for.
  const TombstoneCase cases[] = {
      {"deletion at the same instant wins", "2026-01-01T10:00:00.000Z", "2026-01-01 10:00:00", "kb_nodes", true},
      {"later deletion wins", "2026-01-01T10:00:01Z", "2026-01-01T10:00:00Z", "kb_nodes", true},
      {"newer local edit keeps the row", "2026-01-01T09:59:59Z", "2026-01-01T10:00:00Z", "kb_nodes", false},
      {"unreadable stamps count as the epoch", "never", "unknown", "kb_nodes", true},
      {"a tombstone naming another table", "2026-01-02", "2026-01-01", "kb_links", false},
  };
  db::with_database(t->database(), [&](db::Connection& c) {
    for (const auto& k : cases) {
      // The cases share the id n-1, so the old row must go before the next insert; the tombstone
      // file is overwritten.
      c.run("DELETE FROM kb_nodes");
      c.run("INSERT INTO kb_nodes (id, node_type, title, content, updated_at) VALUES ('n-1', 'fact', 'T', 'C', ?1)",
            {db::Value(k.local_stamp)});
      put(tree.path(), tombstone_file_path("kb_nodes", "n-1"),
          write_tombstone_json(Tombstone{k.tombstone_table, "n-1", k.deleted_at, "m"}));
      EXPECT_EQ(read_tombstone_file(tree.path(), c, nodes, "n-1"), k.expected) << k.name;
    }
    EXPECT_FALSE(read_tombstone_file(tree.path(), c, nodes, "no-file"));
    put(tree.path(), tombstone_file_path("kb_nodes", "gone"),
        write_tombstone_json(Tombstone{"kb_nodes", "gone", "2026-01-01", std::nullopt}));
    EXPECT_FALSE(read_tombstone_file(tree.path(), c, nodes, "gone"));  // no local row
    // The row of the last case is still there, so the false comes from the file's content and not
    // from a missing row.
    put(tree.path(), tombstone_file_path("kb_nodes", "n-1"), "{}");
    EXPECT_FALSE(read_tombstone_file(tree.path(), c, nodes, "n-1"));  // not a tombstone
  });
}

}  // namespace
}  // namespace zelt::sync
