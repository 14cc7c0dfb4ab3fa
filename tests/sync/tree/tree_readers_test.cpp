/*
 * Lists, reads and opens files below a root folder, and checks that nothing outside it can be
 * reached. Each test builds its own small tree on disk, with a secret file beside the root, and
 * adds the links or special files it needs. Reading and opening report trouble as an error with a
 * set message, whereas listing skips links and special files it comes across and gives an empty
 * list for a missing folder. The exact messages matter, since they tell a refusal from an ordinary
 * system error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/error.h"
#include "core/files.h"
#include "support/test_core.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;

// A tree with files in nested folders, and next to it a secret that links try to reach.
struct Tree {
  // Must stay the first member: members are initialised in order of declaration, and both paths
  // below are built from it.
  testing::TempDir dir;
  fs::path root = dir / "tree";
  fs::path secret = dir / "secret.txt";

  Tree() {
    create_dirs(root / "workspace/notes");
    create_dirs(root / "records/kb_nodes");
    write_file_atomic(secret, "private key");
    write_file_atomic(root / "manifest.json", "{}");
    write_file_atomic(root / "workspace/b.md", "b");
    write_file_atomic(root / "workspace/a.md", "a");
    write_file_atomic(root / "workspace/notes/c.md", "c");
    // Upper case tells byte order from alphabetical order: Z comes before a in bytes but would
    // come last if case were ignored.
    write_file_atomic(root / "workspace/Z.md", "Z");
    write_file_atomic(root / "records/kb_nodes/n-1.json", "{\"id\":\"n-1\"}");
  }
};

// Runs a step that has to fail and returns its message. An AppError of another kind, or no error,
// marks the test as failed but lets it go on.
std::string io_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
    return e.message();
  }
  ADD_FAILURE() << "no error";
  return {};
}

TEST(TreeReadersTest, ListsFilesFolderByFolderInByteOrder) {
  Tree t;
  // The paths come back relative to the root, not to the folder asked for, so they can be passed
  // straight to the read functions.
  EXPECT_EQ(list_files_under(t.root, "workspace"),
            (std::vector<std::string>{"workspace/Z.md", "workspace/a.md", "workspace/b.md", "workspace/notes/c.md"}));
  EXPECT_EQ(list_files_under(t.root, "records/kb_nodes"), (std::vector<std::string>{"records/kb_nodes/n-1.json"}));
  // A missing folder is an empty list and no error, even when its parent is missing as well.
  EXPECT_TRUE(list_files_under(t.root, "moved").empty());
  EXPECT_TRUE(list_files_under(t.root, "moved/machine").empty());
  EXPECT_EQ(list_files_under(t.root, "").size(), 6u);
}

TEST(TreeReadersTest, ReadsFilesBelowTheRoot) {
  Tree t;
  EXPECT_EQ(read_text_under(t.root, "workspace/notes/c.md"), "c");
  // A dot part and a doubled slash are harmless spellings of the same path and are accepted.
  EXPECT_EQ(read_text_under(t.root, "./workspace//a.md"), "a");
  auto file = open_file_under(t.root, "records/kb_nodes/n-1.json");
  EXPECT_EQ(file.size(), 12u);
  char buf[64];
  EXPECT_EQ(std::string(buf, file.read(buf, sizeof buf)), "{\"id\":\"n-1\"}");
  // The first read took all 12 bytes, so the next one returns 0 to mark the end.
  EXPECT_EQ(file.read(buf, sizeof buf), 0u);
}

TEST(TreeReadersTest, AbsentFilesAndFoldersAreErrors) {
  Tree t;
  EXPECT_NE(io_message([&] { read_text_under(t.root, "space.json"); }).find("No such file"), std::string::npos);
  EXPECT_NE(io_message([&] { read_text_under(t.root, "workspace"); }).find("Is a directory"), std::string::npos);
  EXPECT_NE(io_message([&] { read_text_under(t.root, "nowhere/x.json"); }).find("No such file"), std::string::npos);
  EXPECT_NE(io_message([&] { open_file_under(t.root, "workspace/a.md/x"); }).find("Not a directory"),
            std::string::npos);
}

TEST(TreeReadersTest, PathsLeavingTheTreeAreRefused) {
  Tree t;
  // The path "workspace/.." would end at the root itself and is still refused, so it isn't enough
  // that a path stays inside once its parts are worked out.
  const char* paths[] = {"../secret.txt", "workspace/../../secret.txt", "/etc/passwd", "workspace/..", ".."};
  for (const char* p : paths) {
    EXPECT_EQ(io_message([&] { read_text_under(t.root, p); }),
              std::string("Refused a path outside the sync tree: ") + p);
    EXPECT_THROW(open_file_under(t.root, p), AppError) << p;
    EXPECT_THROW(list_files_under(t.root, p), AppError) << p;
  }
}

TEST(TreeReadersTest, SymbolicLinksAreNeverFollowed) {
  Tree t;
  fs::create_symlink(t.secret, t.root / "workspace/id_rsa");
  fs::create_symlink("../../secret.txt", t.root / "workspace/notes/up.md");
  // A link to a folder: the file behind it is an ordinary one, so a check of the last path part
  // alone would let it through.
  fs::create_symlink(t.dir.path(), t.root / "workspace/outside");
  fs::create_symlink(t.root / "nothing-there", t.root / "workspace/dangling");

  // Listing leaves the links out; folders behind links are not entered.
  EXPECT_EQ(list_files_under(t.root, "workspace"),
            (std::vector<std::string>{"workspace/Z.md", "workspace/a.md", "workspace/b.md", "workspace/notes/c.md"}));

  EXPECT_EQ(io_message([&] { read_text_under(t.root, "workspace/id_rsa"); }),
            "Refused a symbolic link in the sync tree: workspace/id_rsa");
  EXPECT_EQ(io_message([&] { read_text_under(t.root, "workspace/notes/up.md"); }),
            "Refused a symbolic link in the sync tree: workspace/notes/up.md");
  EXPECT_EQ(io_message([&] { read_text_under(t.root, "workspace/outside/secret.txt"); }),
            "Refused a symbolic link in the sync tree: workspace/outside/secret.txt");
  // The refusal names the link even though its target doesn't exist; following it would have given
  // "No such file".
  EXPECT_EQ(io_message([&] { read_text_under(t.root, "workspace/dangling"); }),
            "Refused a symbolic link in the sync tree: workspace/dangling");
  EXPECT_THROW(open_file_under(t.root, "workspace/id_rsa"), AppError);
  // Named directly, a linked folder is an error, while the walk above just leaves it out.
  EXPECT_EQ(io_message([&] { list_files_under(t.root, "workspace/outside"); }),
            "Refused a symbolic link in the sync tree: workspace/outside");
}

TEST(TreeReadersTest, SpecialFilesAreRefused) {
  Tree t;
  // Opening a pipe for reading normally waits for a writer, so a reader that opened it like a file
  // could hang here.
  ASSERT_EQ(::mkfifo((t.root / "workspace/pipe").c_str(), 0600), 0);
  EXPECT_EQ(io_message([&] { read_text_under(t.root, "workspace/pipe"); }),
            "Refused a special file in the sync tree: workspace/pipe");
  EXPECT_EQ(list_files_under(t.root, "workspace").size(), 4u);
}

TEST(TreeReadersTest, TheRootItselfMayBeALink) {
  Tree t;
  // The ban on links starts below the root; the path to the root itself may go through one.
  fs::create_symlink(t.root, t.dir / "tree-link");
  EXPECT_EQ(read_text_under(t.dir / "tree-link", "workspace/a.md"), "a");
}

}  // namespace
}  // namespace zelt::sync
