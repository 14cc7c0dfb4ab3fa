/*
 * Checks how a whole export carries files rather than rows: documents, figures, chat attachments
 * and workspace files, including ones large enough to be cut into pieces. A test puts source files
 * under the fixture's data directory, calls run(), then compares the repository folder, the
 * returned report or the sync_seen table with what it expects. Several tests change a source and
 * run the same fixture again, because the later export works against the tree and the stamps that
 * the earlier one left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "sync/export/change_stamps.h"
#include "sync/export_fixture.h"
#include "sync/tree/metadata_files.h"
#include "sync/tree/split_files.h"

namespace zelt::sync {
namespace {

using testing_export::ExportFixture;

void put(const fs::path& path, const std::string& bytes) {
  create_dirs(path.parent_path());
  write_file_atomic(path, bytes);
}

// A file of `size` bytes whose content differs from piece to piece.
void put_large(const fs::path& path, std::uint64_t size) {
  create_dirs(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, '\0');
  for (std::uint64_t done = 0; done < size;) {
    // One byte in every 4096 takes the number of the 1 MiB block, which is enough to make blocks
    // differ. For 100,000,000 bytes the numbers run from 0 to 95 and fit a char.
    for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(done / block.size());
    // The last block is cut short: 95 full blocks make 99,614,720 bytes and the 96th writes the
    // remaining 385,280.
    auto n = std::min<std::uint64_t>(block.size(), size - done);
    out.write(block.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

std::uint64_t size_of(const fs::path& p) { return fs::file_size(p); }

TEST(FileExportTest, DocumentsFiguresAndAttachments) {
  ExportFixture f;
  const auto& data = f.t.data_dir;
  put(data / "documents" / "manual.pdf", "%PDF-1.7");
  put(data / "figures" / "d-1" / "page-1.png", "png1");
  put(data / "figures" / "d-1" / "sub" / "p2.png", "png2");
  put(data / "chat-attachments" / "s-1" / "a-1" / "img.png", "img");
  // Attachment a-2 has a row but no file on disk, which makes it the one entry in missing_files.
  f.sql(R"sql(
    INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by)
      VALUES ('d-1', 'org-1', 'manual.pdf', 'Manual.pdf', 'application/pdf', 'manual.pdf', 8, 'user-1');
    INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('s-1', 'user-1', 'org-1');
    INSERT INTO chat_attachments (id, session_id, filename, mime_type, size_bytes, storage_path) VALUES
      ('a-1', 's-1', 'img.png', 'image/png', 3, 'x'), ('a-2', 's-1', 'lost.png', 'image/png', 3, 'y');
  )sql");
  auto report = f.run();
  EXPECT_EQ(f.file("files/documents/manual.pdf"), "%PDF-1.7");
  EXPECT_EQ(f.file("files/figures/d-1/page-1.png"), "png1");
  EXPECT_EQ(f.file("files/figures/d-1/sub/p2.png"), "png2");
  EXPECT_EQ(f.file("files/attachments/s-1/a-1/img.png"), "img");
  EXPECT_EQ(report.documents, 1u);
  EXPECT_EQ(report.figures, 2u);
  EXPECT_EQ(report.attachments, 1u);
  // A missing attachment is named by its session and attachment ids, not by its file name
  // lost.png.
  EXPECT_EQ(report.missing_files, std::vector<std::string>{"attachments/s-1/a-2"});
  auto manifest = parse_manifest_json(f.file("manifest.json"));
  EXPECT_EQ(manifest.counts.at("figures"), 2u);

  // Without documents the manuals stay home; their figures still travel.
  ExportFixture g;
  put(g.t.data_dir / "documents" / "manual.pdf", "%PDF-1.7");
  put(g.t.data_dir / "figures" / "d-1" / "page-1.png", "png1");
  g.sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by) "
        "VALUES ('d-1', 'org-1', 'manual.pdf', 'M', 'application/pdf', 'manual.pdf', 8, 'user-1')");
  g.context.include.documents = false;
  auto without = g.run();
  EXPECT_EQ(without.documents, 0u);
  EXPECT_FALSE(g.has("files/documents/manual.pdf"));
  EXPECT_EQ(without.figures, 1u);
}

TEST(FileExportTest, ASpaceIdThatNamesNoFolderHasNoWorkspace) {
  ExportFixture f;
  put(f.t.data_dir / "elsewhere" / "secret.md", "not a workspace file");
  // Joined to the workspace folder, this id would lead to data_dir/elsewhere, where the file above
  // lies. The export has to find no workspace at all instead of going there.
  f.context.space_id = "../elsewhere";
  auto report = f.run();
  EXPECT_EQ(report.workspace_files, 0u);
  EXPECT_FALSE(f.has("workspace/secret.md"));
}

TEST(FileExportTest, WorkspaceFilesAndTheirStamps) {
  ExportFixture f;
  const auto ws = f.t.data_dir / "workspace" / "org-1";
  put(ws / "a.md", "alpha");
  put(ws / "sub" / "b.txt", "beta");
  // Such folders are left out at the top of the workspace as well as further down, so one of each
  // is planted.
  put(ws / ".git" / "config", "skip");
  put(ws / "sub" / ".zelt" / "state", "skip");
  // Both links lead out of the workspace. The folder link points at the directory that holds the
  // repository, so following it would pull the export's own output back in.
  put(f.dir / "secret.txt", "outside");
  fs::create_symlink(f.dir / "secret.txt", ws / "link.txt");
  fs::create_directory_symlink(f.dir.path(), ws / "linked-folder");

  auto report = f.run();
  EXPECT_EQ(report.workspace_files, 2u);
  // "alpha" and "beta" give 5 + 4 bytes; README.md, manifest.json and the machine file do not
  // count.
  EXPECT_EQ(report.bytes, 9u);
  EXPECT_EQ(f.tree(), (std::vector<std::string>{"README.md", "machines/m-1.json", "manifest.json", "workspace/a.md",
                                                "workspace/sub/b.txt"}));
  auto stamp = db::with_database(f.t->database(), [](db::Connection& c) {
    return c.query_text("SELECT ts FROM sync_seen WHERE table_name = 'workspace' AND record_id = 'sub/b.txt'");
  });
  ASSERT_TRUE(stamp);
  // A stamp is a decimal number, a bar and 24 hex digits. The next check ties it to change_stamp()
  // for the same path and bytes.
  EXPECT_TRUE(std::regex_match(*stamp, std::regex("[0-9]+\\|[0-9a-f]{24}"))) << *stamp;
  EXPECT_EQ(*stamp, change_stamp(ws / "sub" / "b.txt", "beta"));

  // Unchanged: no file of the tree is written again.
  auto before = f.snapshot();
  f.run();
  // The snapshot holds modification time and inode, so rewriting a file with identical bytes would
  // show too. The fixed clock keeps the dated files unchanged as well.
  EXPECT_EQ(f.snapshot(), before);

  // Changed bytes are written over the tree's copy.
  put(ws / "a.md", "alpha 2");
  f.run();
  EXPECT_EQ(f.file("workspace/a.md"), "alpha 2");
}

TEST(FileExportTest, RemovedWorkspaceFilesLeaveTheTree) {
  ExportFixture f;
  const auto ws = f.t.data_dir / "workspace" / "org-1";
  put(ws / "a.md", "alpha");
  put(ws / "b.md", "beta");
  f.run();
  fs::remove(ws / "b.md");
  // A path that could reach outside the workspace is forgotten, never removed.
  f.sql("INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('workspace', '../../manifest.json', '1|x')");
  auto report = f.run();
  EXPECT_EQ(report.workspace_removed, 1u);
  EXPECT_FALSE(f.has("workspace/b.md"));
  EXPECT_TRUE(f.has("workspace/a.md"));
  EXPECT_TRUE(f.has("manifest.json"));
  // The row for a.md is left. The one for b.md goes with its file, and the planted path is dropped
  // without counting in workspace_removed.
  EXPECT_EQ(f.query_int("SELECT count(*) FROM sync_seen WHERE table_name = 'workspace'"), 1);

  // Without removal tracking, a file that vanished from the workspace keeps its copy in the tree.
  f.context.track_removals = false;
  fs::remove(ws / "a.md");
  EXPECT_EQ(f.run().workspace_removed, 0u);
  EXPECT_TRUE(f.has("workspace/a.md"));
}

TEST(FileExportTest, LargeFilesGoInPiecesAndBackWhole) {
  ExportFixture f;
  // A threshold of 10 cuts the 25 bytes into pieces of 10, 10 and 5; the last piece holds the
  // remainder.
  f.context.part_threshold = 10;
  const auto ws = f.t.data_dir / "workspace" / "org-1";
  put(ws / "data.bin", "0123456789abcdefghijKLMNO");
  auto report = f.run();
  EXPECT_FALSE(f.has("workspace/data.bin"));
  EXPECT_EQ(f.file("workspace/data.bin.part-000"), "0123456789");
  EXPECT_EQ(f.file("workspace/data.bin.part-001"), "abcdefghij");
  EXPECT_EQ(f.file("workspace/data.bin.part-002"), "KLMNO");
  EXPECT_EQ(f.file("workspace/data.bin.parts.json"), R"({"parts":3,"size":25})");
  EXPECT_EQ(report.bytes, 25u);
  EXPECT_EQ(read_split_file(f.repo, "workspace/data.bin"), "0123456789abcdefghijKLMNO");

  put(ws / "data.bin", "0123456789abcde");  // two pieces now: the third goes
  f.run();
  EXPECT_FALSE(f.has("workspace/data.bin.part-002"));
  EXPECT_EQ(f.file("workspace/data.bin.parts.json"), R"({"parts":2,"size":15})");

  // Five bytes are under the threshold, so the file is stored whole again. Pieces or an index left
  // beside it would describe the old content.
  put(ws / "data.bin", "small");
  f.run();
  EXPECT_EQ(f.file("workspace/data.bin"), "small");
  for (auto rel : {"workspace/data.bin.parts.json", "workspace/data.bin.part-000", "workspace/data.bin.part-001"})
    EXPECT_FALSE(f.has(rel)) << rel;
}

TEST(FileExportTest, HundredMegabyteWorkspaceFile) {
  ExportFixture f;
  const auto file = f.t.data_dir / "workspace" / "org-1" / "scan.raw";
  put_large(file, 100'000'000);
  auto report = f.run();
  EXPECT_EQ(report.workspace_files, 1u);
  EXPECT_EQ(report.bytes, 100'000'000u);
  EXPECT_FALSE(f.has("workspace/scan.raw"));
  // With the default threshold, two pieces of 41,943,040 bytes make 83,886,080, and the third
  // holds the other 16,113,920 of the 100,000,000.
  EXPECT_EQ(size_of(f.repo / "workspace/scan.raw.part-000"), 41'943'040u);
  EXPECT_EQ(size_of(f.repo / "workspace/scan.raw.part-001"), 41'943'040u);
  EXPECT_EQ(size_of(f.repo / "workspace/scan.raw.part-002"), 16'113'920u);
  EXPECT_FALSE(f.has("workspace/scan.raw.part-003"));
  EXPECT_EQ(f.file("workspace/scan.raw.parts.json"), R"({"parts":3,"size":100000000})");

  put(file, std::string(1000, 'x'));
  f.run();
  EXPECT_EQ(size_of(f.repo / "workspace/scan.raw"), 1000u);
  for (auto rel : {"workspace/scan.raw.parts.json", "workspace/scan.raw.part-000", "workspace/scan.raw.part-001",
                   "workspace/scan.raw.part-002"})
    EXPECT_FALSE(f.has(rel)) << rel;
}

}  // namespace
}  // namespace zelt::sync
