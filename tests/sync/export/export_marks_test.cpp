#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/files.h"
#include "core/db/connection.h"
#include "core/json.h"
#include "sync/export/export_marks.h"
#include "sync/export_fixture.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/record_files.h"

namespace zelt::sync {
namespace {

using testing_export::ExportFixture;

void set_mtime(const fs::path& p, std::int64_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Waits until the file system's clock has passed the file's last change, as
// after any pause: from then on a write to it cannot leave its status as it is.
void let_the_clock_pass(const fs::path& p) {
  struct stat st {};
  ASSERT_EQ(::lstat(p.c_str(), &st), 0);
  const auto changed = std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec);
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) > changed) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

const SyncedTable& nodes() { return *find_synced_table("kb_nodes"); }

constexpr const char* kNode = "records/kb_nodes/n-1.json";

// The fingerprint of the one row a query gives.
std::string fingerprint_of(const std::string& select) {
  auto conn = db::Connection::open_memory();
  auto statement = conn.prepare(select);
  EXPECT_TRUE(statement.step());
  return row_fingerprint(nodes(), statement);
}

TEST(ExportMarksTest, FingerprintLeavesOutLocalValuesAndTellsKindsApart) {
  const auto row = fingerprint_of("SELECT 'n-1' AS id, 'A' AS title, 'user-1' AS reviewed_by");
  EXPECT_EQ(row, fingerprint_of("SELECT 'n-1' AS id, 'A' AS title, 'user-2' AS reviewed_by"));
  EXPECT_NE(row, fingerprint_of("SELECT 'n-1' AS id, 'B' AS title, 'user-1' AS reviewed_by"));
  EXPECT_NE(row, fingerprint_of("SELECT 'n-1' AS id, 'A' AS name, 'user-1' AS reviewed_by"));
  EXPECT_NE(fingerprint_of("SELECT 1 AS n"), fingerprint_of("SELECT 1.0 AS n"));
  EXPECT_NE(fingerprint_of("SELECT 1 AS n"), fingerprint_of("SELECT '1' AS n"));
  EXPECT_NE(fingerprint_of("SELECT NULL AS n"), fingerprint_of("SELECT '' AS n"));
  EXPECT_NE(fingerprint_of("SELECT 'ab' AS n, 'c' AS m"), fingerprint_of("SELECT 'a' AS n, 'bc' AS m"));
}

// Writes the marks of the one file, dated after every file of the tree.
void keep_one(const fs::path& marks_file, const fs::path& tree, const std::string& fingerprint) {
  let_the_clock_pass(tree / kNode);
  ExportMarks marks(marks_file, tree);
  const FileLook before = marks.look(kNode);
  marks.keep_read(kNode, fingerprint, before, read_file_or_throw(tree / kNode));
  marks.save();
  set_mtime(marks_file, 4'000'000'000);
}

// A mark stands only for the same row and a file untouched since, and only
// when the file was modified before the marks were written.
TEST(ExportMarksTest, AMarkStandsWhileRowAndFileAreAsTheyWere) {
  zelt::testing::TempDir dir;
  const fs::path tree = dir / "repo";
  const fs::path marks_file = dir / "export-marks";
  create_dirs(tree / "records/kb_nodes");
  write_file_atomic(tree / kNode, "{\"row\": 1}");
  set_mtime(tree / kNode, 1'000'000);
  keep_one(marks_file, tree, "f-1");
  EXPECT_TRUE(ExportMarks(marks_file, tree).stands(kNode, "f-1"));
  EXPECT_FALSE(ExportMarks(marks_file, tree).stands(kNode, "f-2"));
  EXPECT_FALSE(ExportMarks(marks_file, tree).stands("records/kb_nodes/n-2.json", "f-1"));

  // Marks written no later than the file was modified are not trusted.
  set_mtime(marks_file, 1'000'000);
  EXPECT_FALSE(ExportMarks(marks_file, tree).stands(kNode, "f-1"));

  // The file written again in place, with the same length and time, no longer stands.
  keep_one(marks_file, tree, "f-1");
  {
    std::ofstream in_place(tree / kNode, std::ios::in | std::ios::out | std::ios::binary);
    in_place << "{\"row\": 2}";
  }
  set_mtime(tree / kNode, 1'000'000);
  EXPECT_FALSE(ExportMarks(marks_file, tree).stands(kNode, "f-1"));

  // Marks that stood are kept by the next save; the others are dropped.
  keep_one(marks_file, tree, "f-1");
  {
    ExportMarks marks(marks_file, tree);
    EXPECT_TRUE(marks.stands(kNode, "f-1"));
    marks.save();
  }
  set_mtime(marks_file, 4'000'000'000);
  EXPECT_TRUE(ExportMarks(marks_file, tree).stands(kNode, "f-1"));
  {
    ExportMarks marks(marks_file, tree);
    marks.save();
  }
  set_mtime(marks_file, 4'000'000'000);
  EXPECT_FALSE(ExportMarks(marks_file, tree).stands(kNode, "f-1"));
}

TEST(ExportMarksTest, DamagedOrMissingMarksStandForNothing) {
  zelt::testing::TempDir dir;
  const fs::path tree = dir / "repo";
  create_dirs(tree / "records/kb_nodes");
  write_file_atomic(tree / kNode, "{}");
  set_mtime(tree / kNode, 1'000'000);
  EXPECT_FALSE(ExportMarks(dir / "absent", tree).stands(kNode, "f-1"));
  for (const char* text : {"", "zelt export marks 1\nf-1 1 2 x 4 records/kb_nodes/n-1.json\n", "other\n"}) {
    write_file_atomic(dir / "damaged", text);
    EXPECT_FALSE(ExportMarks(dir / "damaged", tree).stands(kNode, "f-1")) << text;
  }
}

// Exports the nodes n-1 (title "A") and n-2 (title "C") with marks.
void export_two_nodes_with_marks(ExportFixture& f) {
  f.context.marks_file = f.marks_file();
  f.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'A', 'x')");
  f.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-2', 'org-1', 'fact', 'C', 'y')");
  f.run();
}

// With marks, the second export still writes exactly what changed since the
// first: in the database, in the tree, or both.
TEST(ExportMarksTest, ExportsWithMarksWriteWhatChangedAndOnlyThat) {
  struct Case {
    const char* what;
    std::function<void(ExportFixture&)> change;
    std::string expected_title;  // of n-1 in the tree afterwards
    bool n1_written;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](ExportFixture&) {}, "A", false},
      {"the row was edited", [](ExportFixture& f) { f.sql("UPDATE kb_nodes SET title = 'B' WHERE id = 'n-1'"); },
       "B", true},
      {"a merge put other bytes of the same length into the file",
       [](ExportFixture& f) {
         auto text = f.file(kNode);
         text.replace(text.find("\"A\""), 3, "\"Z\"");
         write_file_atomic(f.repo / kNode, text);
       },
       "A", true},
      {"the file was removed", [](ExportFixture& f) { fs::remove(f.repo / kNode); }, "A", true},
      {"the marks were damaged", [](ExportFixture& f) { write_file_atomic(f.marks_file(), "zelt export marks 1\nx"); },
       "A", false},
      {"only a local value changed",
       [](ExportFixture& f) { f.sql("UPDATE kb_nodes SET reviewed_by = (SELECT id FROM users LIMIT 1) WHERE id = 'n-1'"); }, "A", false},
  };
  for (const auto& c : cases) {
    ExportFixture f;
    export_two_nodes_with_marks(f);
    // The first export's files are older than its marks, as after any pause.
    for (const auto& rel : f.tree()) set_mtime(f.repo / rel, 1'000'000);
    f.run();
    const auto before = f.snapshot();
    c.change(f);
    const auto report = f.run();
    EXPECT_EQ(report.records, 2u) << c.what;
    EXPECT_EQ(parse_record_json(f.file(kNode)).row["title"], c.expected_title) << c.what;
    EXPECT_EQ(f.snapshot().at("records/kb_nodes/n-2.json"), before.at("records/kb_nodes/n-2.json")) << c.what;
    if (!c.n1_written) EXPECT_EQ(f.snapshot().at(kNode), before.at(kNode)) << c.what;
    EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen WHERE table_name = 'kb_nodes'"), 2) << c.what;
  }
}

// Another program writes a record file while the export has it in hand: after
// the export read it and found it equal to the row, or after it wrote it, and
// before it marks it. The file gets no mark, so the next export finds it
// changed and writes the row's record again.
TEST(ExportMarksTest, AFileWrittenBetweenTheExportsReadAndItsMarkIsWrittenAgainByTheNextExport) {
  struct Case {
    const char* what;
    bool row_edited;   // the export writes the file; else it reads it and finds it equal
    bool same_length;  // the other program's bytes are as long as the export's
    bool replaced;     // a new file renamed over the old one; else written in place
  };
  const Case cases[] = {
      {"read, then bytes of the same length written in place", false, true, false},
      {"read, then a longer file put in its place", false, false, true},
      {"written, then bytes of the same length written in place", true, true, false},
      {"written, then a longer file put in its place", true, false, true},
  };
  for (const auto& c : cases) {
    ExportFixture f;
    export_two_nodes_with_marks(f);
    // Without marks the export reads every record file it does not write.
    fs::remove(f.marks_file());
    if (c.row_edited) f.sql("UPDATE kb_nodes SET title = 'B' WHERE id = 'n-1'");

    int writes = 0;
    f.context.before_mark = [&](const std::string& rel) {
      if (rel != kNode) return;
      ++writes;
      std::thread other([&] {
        Record record = parse_record_json(f.file(kNode));
        record.row["title"] = c.same_length ? "Z" : "Written elsewhere";
        const std::string bytes = write_record_json(record);
        if (c.replaced) {
          write_file_atomic(f.repo / kNode, bytes);
        } else {
          std::ofstream in_place(f.repo / kNode, std::ios::in | std::ios::out | std::ios::binary);
          in_place << bytes;
        }
      });
      other.join();
    };
    f.run();
    ASSERT_EQ(writes, 1) << c.what;
    ASSERT_NE(parse_record_json(f.file(kNode)).row["title"], std::string(c.row_edited ? "B" : "A")) << c.what;

    // Marks written well after every change of the tree, as after a pause.
    f.context.before_mark = nullptr;
    set_mtime(f.marks_file(), 4'000'000'000);
    const auto report = f.run();
    EXPECT_EQ(report.records, 2u) << c.what;
    EXPECT_EQ(parse_record_json(f.file(kNode)).row["title"], std::string(c.row_edited ? "B" : "A")) << c.what;
  }
}

// The file an export wrote is marked once its bytes are found still the
// export's after the clock moved on: the next export takes it as it is,
// without reading it.
TEST(ExportMarksTest, AFileTheExportWroteIsMarkedWhenItStillHoldsTheExportsBytes) {
  ExportFixture f;
  f.context.marks_file = f.marks_file();
  f.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'A', 'x')");
  std::vector<std::string> marked;
  f.context.before_mark = [&](const std::string& rel) {
    marked.push_back(rel);
    // An export that takes a while: the clock passes the write before the marks are saved.
    if (rel == kNode) let_the_clock_pass(f.repo / kNode);
  };
  f.run();
  EXPECT_EQ(marked, std::vector<std::string>{kNode});
  set_mtime(f.marks_file(), 4'000'000'000);
  marked.clear();
  const auto before = f.snapshot();
  EXPECT_EQ(f.run().records, 1u);
  EXPECT_TRUE(marked.empty());
  EXPECT_EQ(f.snapshot().at(kNode), before.at(kNode));
}

}  // namespace
}  // namespace zelt::sync
