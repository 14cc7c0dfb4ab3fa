/*
 * Exercises FolderTarget on a real folder: writing, copying in, removing, and clearing the pieces
 * of split files. Modification times are set by hand, because they show whether a file was
 * rewritten and they decide whether a copy is up to date. The last test puts symbolic links in the
 * tree and checks that files outside it stay as they were. Paths given to the target are relative
 * to its root.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "core/error.h"
#include "core/files.h"
#include "support/test_core.h"
#include "sync/tree/folder_target.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;

// The members are built in the order they are declared: root needs dir, and target needs root. The
// folder itself is made in the constructor body, after target has been built.
struct Folder {
  testing::TempDir dir;
  fs::path root = dir / "repo";
  FolderTarget target{root};
  Folder() { create_dirs(root); }
  // Looks at the entry itself, so a link is found even if its target is gone.
  bool exists(const std::string& rel) const { return fs::exists(fs::symlink_status(root / rel)); }
  void touch(const std::string& rel) { write_file_atomic(root / rel, "x"); }
};

// Uses lstat, so for a link the time is that of the link. EXPECT is needed here because ASSERT
// can't be used in a function that returns a value.
struct timespec mtime_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mtim;
}

void set_mtime(const fs::path& p, std::int64_t seconds) {
  // The first entry is the access time, the second the modification time.
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST(FolderTargetTest, WritesMakeFoldersAndSkipEqualBytes) {
  Folder f;
  f.target.write_file("records/kb_nodes/n-1.json", "{}");
  EXPECT_EQ(read_file_or_throw(f.root / "records/kb_nodes/n-1.json"), "{}");
  // An old time serves as a marker: if it is still there after the next write, the file was not
  // touched. The write of other bytes further down must replace it.
  set_mtime(f.root / "records/kb_nodes/n-1.json", 1'000'000);
  f.target.write_file("records/kb_nodes/n-1.json", "{}");
  EXPECT_EQ(mtime_of(f.root / "records/kb_nodes/n-1.json").tv_sec, 1'000'000);
  f.target.write_file("records/kb_nodes/n-1.json", "[]");
  EXPECT_EQ(read_file_or_throw(f.root / "records/kb_nodes/n-1.json"), "[]");
  EXPECT_NE(mtime_of(f.root / "records/kb_nodes/n-1.json").tv_sec, 1'000'000);
  EXPECT_EQ(f.target.read_file("records/kb_nodes/n-1.json"), "[]");
  // An absent file and a folder both read as no value, without an error.
  EXPECT_FALSE(f.target.read_file("records/kb_nodes/absent.json"));
  EXPECT_FALSE(f.target.read_file("records/kb_nodes"));
}

TEST(FolderTargetTest, CopyInSkipsOnlyAnUpToDateCopy) {
  Folder f;
  auto source = f.dir / "manual.pdf";
  write_file_atomic(source, "0123456789");
  // A fixed time for the source lets the steps below place the copy at, before or after it.
  set_mtime(source, 2'000'000);

  // The result is the size of the file, 10 bytes, and it is the same when the copy is skipped.
  EXPECT_EQ(f.target.copy_file_in("files/documents/manual.pdf", source), 10u);
  auto dest = f.root / "files/documents/manual.pdf";
  EXPECT_EQ(read_file_or_throw(dest), "0123456789");

  // Same size, not older: skipped (the destination keeps its own bytes).
  write_file_atomic(dest, "ABCDEFGHIJ");
  // Equal times count as up to date. The bytes differ on purpose, so they show that nothing was
  // copied.
  set_mtime(dest, 2'000'000);
  EXPECT_EQ(f.target.copy_file_in("files/documents/manual.pdf", source), 10u);
  EXPECT_EQ(read_file_or_throw(dest), "ABCDEFGHIJ");

  // Same size, older: copied again.
  set_mtime(dest, 1'999'999);
  EXPECT_EQ(f.target.copy_file_in("files/documents/manual.pdf", source), 10u);
  EXPECT_EQ(read_file_or_throw(dest), "0123456789");

  // Other size: copied.
  write_file_atomic(dest, "short");
  // The copy is newer than the source here, yet 5 bytes against 10 is enough to copy again.
  set_mtime(dest, 3'000'000);
  f.target.copy_file_in("files/documents/manual.pdf", source);
  EXPECT_EQ(read_file_or_throw(dest), "0123456789");

  // A folder in the way: the system's failure.
  create_dirs(f.root / "files/documents/folder.pdf");
  EXPECT_THROW(f.target.copy_file_in("files/documents/folder.pdf", source), AppError);
  // A missing source: its error.
  EXPECT_THROW(f.target.copy_file_in("files/documents/x.pdf", f.dir / "absent.pdf"), AppError);
}

TEST(FolderTargetTest, RemoveTakesPartsListAndPiecesUpToAGap) {
  Folder f;
  create_dirs(f.root / "files/documents");
  // Piece 002 is left out on purpose. Removal counts up from 000 and ends at the first missing
  // number, so 003 stays.
  for (const char* n : {"a.pdf", "a.pdf.parts.json", "a.pdf.part-000", "a.pdf.part-001", "a.pdf.part-003"})
    f.touch(std::string("files/documents/") + n);
  f.target.remove_file("files/documents/a.pdf");
  EXPECT_FALSE(f.exists("files/documents/a.pdf"));
  EXPECT_FALSE(f.exists("files/documents/a.pdf.parts.json"));
  EXPECT_FALSE(f.exists("files/documents/a.pdf.part-000"));
  EXPECT_FALSE(f.exists("files/documents/a.pdf.part-001"));
  EXPECT_TRUE(f.exists("files/documents/a.pdf.part-003"));
  // Nothing there, or not even its folder: no error.
  f.target.remove_file("files/documents/a.pdf");
  f.target.remove_file("records/none/x.json");
  // A folder of that name is an error.
  create_dirs(f.root / "files/documents/d.pdf");
  // The error matters because a folder can't be removed as if it were a file, and the caller has
  // to learn that the name is still taken.
  EXPECT_THROW(f.target.remove_file("files/documents/d.pdf"), AppError);
}

TEST(FolderTargetTest, ClearLeftoverParts) {
  Folder f;
  create_dirs(f.root / "w");
  for (const char* n : {"a.pdf", "a.pdf.parts.json", "a.pdf.part-000", "a.pdf.part-001", "a.pdf.part-002"})
    f.touch(std::string("w/") + n);
  // With a count of 2 the file is now stored as pieces 000 and 001. The unsplit file and piece 002
  // are leftovers and go, while the parts list stays.
  f.target.clear_leftover_parts("w/a.pdf", 2);
  EXPECT_FALSE(f.exists("w/a.pdf"));
  EXPECT_TRUE(f.exists("w/a.pdf.parts.json"));
  EXPECT_TRUE(f.exists("w/a.pdf.part-000"));
  EXPECT_TRUE(f.exists("w/a.pdf.part-001"));
  EXPECT_FALSE(f.exists("w/a.pdf.part-002"));

  f.touch("w/a.pdf");
  // No count means the file is stored whole, so the parts list and the pieces go and the file
  // itself stays.
  f.target.clear_leftover_parts("w/a.pdf", std::nullopt);
  EXPECT_TRUE(f.exists("w/a.pdf"));
  EXPECT_FALSE(f.exists("w/a.pdf.parts.json"));
  EXPECT_FALSE(f.exists("w/a.pdf.part-000"));
  EXPECT_FALSE(f.exists("w/a.pdf.part-001"));
}

// A link in the middle of a path makes the call fail, since following it would leave the tree. A
// link at the end of a path is replaced or removed as an entry, and its target is not touched.
TEST(FolderTargetTest, LinksInTheTreeNeverLeadOutside) {
  Folder f;
  auto outside = f.dir / "outside";
  create_dirs(outside);
  write_file_atomic(outside / "keep.txt", "mine");
  // A teammate's repository holds links: a folder link and a file link.
  fs::create_symlink(outside, f.root / "workspace");
  create_dirs(f.root / "records/kb_nodes");
  fs::create_symlink(outside / "keep.txt", f.root / "records/kb_nodes/n-1.json");

  try {
    f.target.write_file("workspace/keep.txt", "overwritten");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), "Refused a symbolic link in the sync tree: workspace/keep.txt");
  }
  EXPECT_THROW(f.target.remove_file("workspace/keep.txt"), AppError);
  // Climbing out with ".." is refused too, without a link being involved.
  EXPECT_THROW(f.target.write_file("../outside/keep.txt", "x"), AppError);

  // The file link is replaced by a file; its target stays as it was.
  EXPECT_FALSE(f.target.read_file("records/kb_nodes/n-1.json"));
  f.target.write_file("records/kb_nodes/n-1.json", "{}");
  EXPECT_FALSE(fs::is_symlink(f.root / "records/kb_nodes/n-1.json"));
  EXPECT_EQ(read_file_or_throw(f.root / "records/kb_nodes/n-1.json"), "{}");
  EXPECT_EQ(read_file_or_throw(outside / "keep.txt"), "mine");

  fs::create_symlink(outside / "keep.txt", f.root / "records/kb_nodes/n-2.json");
  // Removing takes away the link; the check on keep.txt below shows that its target survives.
  f.target.remove_file("records/kb_nodes/n-2.json");
  EXPECT_FALSE(f.exists("records/kb_nodes/n-2.json"));
  EXPECT_EQ(read_file_or_throw(outside / "keep.txt"), "mine");
}

}  // namespace
}  // namespace zelt::sync
