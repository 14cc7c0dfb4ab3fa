/*
 * Checks the clean-up that removes attachment folders which have no row in chat_attachments. The
 * fixture starts a core and catalogues a single attachment, a1 of session s1; each test then lays
 * out files as session/attachment below the chat-attachments folder, calls clean() and looks at
 * what is left on disk and at the "[janitor]" log lines. The last test reaches the same clean-up
 * through a whole start, where it depends on the migrations having run first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "seed/janitor.h"
#include "seed/setup.h"
#include "start_fixtures.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::run_sql;
using testing::TestCore;

// Makes the parent folders as well, so one call is enough to set up a whole attachment folder.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "bytes";
}

// Takes the lines of every level, so comparing with a list of one summary also proves that no
// failure was logged.
std::vector<std::string> janitor_lines(const CaptureSink& log) {
  std::vector<std::string> out;
  for (const auto& l : log.lines())
    if (l.message.starts_with("[janitor]")) out.push_back(l.message);
  return out;
}

// A folder that this process cannot remove: read-only for an ordinary user,
// immutable for root (who ignores permissions).
class UnremovableFolder {
 public:
  explicit UnremovableFolder(fs::path folder) : folder_(std::move(folder)) {
    // The file has to be written before the folder is locked. It also gives the removal something
    // to fail on, because deleting an entry needs write permission on the folder that holds it.
    touch(folder_ / "inside.bin");
    if (geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
      made_ = true;
      return;
    }
    // Not every file system supports the flag, so this may fail; made() then returns false and the
    // test skips itself.
    made_ = set_immutable(true);
  }
  // Even root cannot delete an immutable folder, so the flag is taken off again when the test body
  // ends, also after a skip.
  ~UnremovableFolder() {
    if (geteuid() == 0) set_immutable(false);
  }
  bool made() const { return made_; }

 private:
  // Changes one bit and keeps the rest: FS_IOC_SETFLAGS replaces the whole set of flags, so they
  // are read first. Returns false if the open or either ioctl fails.
  bool set_immutable(bool on) {
    int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }
  fs::path folder_;
  bool made_ = false;
};

class JanitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.setup();
    run_sql(*t, R"(
      INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('s1', 'user-1', 'org-1');
      INSERT INTO chat_attachments (id, session_id, filename, mime_type, size_bytes, storage_path)
        VALUES ('a1', 's1', 'f.png', 'image/png', 5, 'chat-attachments/s1/a1/f.png');
    )");
    // This only names the path. Nothing in SetUp creates the folder, and the tests for a missing
    // and for a linked folder rely on that.
    root = t.data_dir / "chat-attachments";
  }
  void clean() { clean_orphan_attachments(*t.core, t.data_dir); }

  TestCore t;
  fs::path root;
};

// The orphan a2 holds a file and a subfolder with another file but is reported as 1, because the
// summary counts attachment folders and not files.
TEST_F(JanitorTest, CataloguedFolderStaysAndOrphanGoesWithItsFiles) {
  touch(root / "s1" / "a1" / "f.png");
  touch(root / "s1" / "a2" / "f.png");
  touch(root / "s1" / "a2" / "pages" / "p1.png");
  clean();
  EXPECT_TRUE(fs::exists(root / "s1" / "a1" / "f.png"));
  EXPECT_FALSE(fs::exists(root / "s1" / "a2"));
  EXPECT_EQ(janitor_lines(*t.log), std::vector<std::string>{"[janitor] reaped 1 orphaned attachment directories"});
}

// Session s2 is empty once a3 has gone and is removed too, whereas s3 still holds notes.txt and
// stays. The count is 2, for a3 and a4; the session folder s2 is not added to it.
TEST_F(JanitorTest, EmptiedSessionFolderGoesAndOneHoldingAFileStays) {
  touch(root / "s2" / "a3" / "f.png");
  touch(root / "s3" / "a4" / "f.png");
  touch(root / "s3" / "notes.txt");
  touch(root / "loose.txt");
  clean();
  EXPECT_FALSE(fs::exists(root / "s2"));
  EXPECT_FALSE(fs::exists(root / "s3" / "a4"));
  EXPECT_TRUE(fs::exists(root / "s3" / "notes.txt"));
  EXPECT_TRUE(fs::exists(root / "loose.txt"));
  EXPECT_EQ(janitor_lines(*t.log), std::vector<std::string>{"[janitor] reaped 2 orphaned attachment directories"});
}

// A missing folder is neither an error nor a reason to create it, and no line is logged.
TEST_F(JanitorTest, NothingHappensWithoutTheFolder) {
  ASSERT_FALSE(fs::exists(root));
  clean();
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(janitor_lines(*t.log), std::vector<std::string>{});
}

// The bytes ff and fe never occur in UTF-8, and c3 must be followed by a continuation byte, which
// "(" is not. The bad name stands once at attachment level and once at session level; in the
// second case a5 is kept although its own name is valid.
TEST_F(JanitorTest, NamesThatAreNotUtf8AreLeftAlone) {
  touch(root / "s1" / "\xff\xfe" / "f.png");
  touch(root / "\xc3(" / "a5" / "f.png");
  clean();
  EXPECT_TRUE(fs::exists(root / "s1" / "\xff\xfe" / "f.png"));
  EXPECT_TRUE(fs::exists(root / "\xc3(" / "a5" / "f.png"));
  EXPECT_EQ(janitor_lines(*t.log), std::vector<std::string>{});
}

TEST_F(JanitorTest, FolderThatCannotBeRemovedIsLoggedAndTheOthersStillGo) {
  touch(root / "s1" / "a2" / "f.png");
  touch(root / "s4" / "a6" / "f.png");
  UnremovableFolder stuck(root / "s1" / "a3");
  if (!stuck.made()) GTEST_SKIP() << "this file system cannot make a folder unremovable";
  clean();
  EXPECT_TRUE(fs::exists(root / "s1" / "a3"));
  EXPECT_FALSE(fs::exists(root / "s1" / "a2"));
  EXPECT_FALSE(fs::exists(root / "s4"));
  const auto lines = janitor_lines(*t.log);
  ASSERT_EQ(lines.size(), 2u);
  // What follows the path is the system's error text, so only the part before it is compared.
  EXPECT_TRUE(lines[0].starts_with("[janitor] failed to remove " + (root / "s1" / "a3").string() + ": ")) << lines[0];
  // The count covers a2 and a6, the folders that really went, and not a3.
  EXPECT_EQ(lines[1], "[janitor] reaped 2 orphaned attachment directories");
}

// Puts a link at three depths: in place of a session folder, in place of an attachment folder, and
// inside a real orphan. The targets lie beside the data directory and must keep their files in all
// three cases.
TEST_F(JanitorTest, LinkedFoldersAreNeverFollowedOutOfTheDataDirectory) {
  const auto outside = t.root->path() / "outside";
  touch(outside / "session" / "a7" / "keep.png");
  touch(outside / "attachment" / "keep.png");
  touch(outside / "inner" / "keep.png");
  fs::create_directories(root / "s5");
  fs::create_directory_symlink(outside / "session", root / "linked-session");
  fs::create_directory_symlink(outside / "attachment", root / "s5" / "linked-attachment");
  touch(root / "s6" / "a8" / "f.png");
  fs::create_directory_symlink(outside / "inner", root / "s6" / "a8" / "inner");
  clean();
  EXPECT_TRUE(fs::exists(outside / "session" / "a7" / "keep.png"));
  EXPECT_TRUE(fs::is_symlink(root / "linked-session"));
  EXPECT_TRUE(fs::exists(outside / "attachment" / "keep.png"));
  EXPECT_TRUE(fs::is_symlink(root / "s5" / "linked-attachment"));
  // A real orphan folder goes; a link inside it goes as a link, not what it points to.
  EXPECT_FALSE(fs::exists(root / "s6"));
  EXPECT_TRUE(fs::exists(outside / "inner" / "keep.png"));
  EXPECT_EQ(janitor_lines(*t.log), std::vector<std::string>{"[janitor] reaped 1 orphaned attachment directories"});
}

// None of the folders behind the link is catalogued, so following it would delete a9.
TEST_F(JanitorTest, LinkedAttachmentsFolderIsLeftAlone) {
  const auto outside = t.root->path() / "elsewhere";
  touch(outside / "s9" / "a9" / "keep.png");
  fs::create_directory_symlink(outside, root);
  clean();
  EXPECT_TRUE(fs::exists(outside / "s9" / "a9" / "keep.png"));
  EXPECT_EQ(janitor_lines(*t.log), std::vector<std::string>{});
}

// With no catalogue to read, every folder would look like an orphan. The error has to come before
// the first removal, which is why a2 must still be there.
TEST_F(JanitorTest, UnreadableCatalogueIsAnError) {
  touch(root / "s1" / "a2" / "f.png");
  run_sql(*t, "DROP TABLE chat_attachments");
  try {
    clean();
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Database error: no such table: chat_attachments");
  }
  EXPECT_TRUE(fs::exists(root / "s1" / "a2"));
}

TEST(JanitorStartTest, OrphanFolderDisappearsAtStart) {
  TestCore t;
  t.setup();
  // Neither row belongs to a message, and they differ in age only: 40 days against none.
  run_sql(*t, R"(
    INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('s1', 'user-1', 'org-1');
    INSERT INTO chat_attachments (id, session_id, filename, mime_type, size_bytes, storage_path, created_at) VALUES
      ('staged-long-ago', 's1', 'f.png', 'image/png', 5, 'x', datetime('now', '-40 days')),
      ('staged-today', 's1', 'g.png', 'image/png', 5, 'x', datetime('now'));
  )");
  const auto root = t.data_dir / "chat-attachments";
  touch(root / "s1" / "a2" / "f.png");
  touch(root / "s1" / "staged-long-ago" / "f.png");
  touch(root / "s1" / "staged-today" / "g.png");

  testing::NextStart next(t.data_dir);
  setup_app(*next.core);
  // The stale staged row went with the migrations, and its folder with the janitor.
  EXPECT_FALSE(fs::exists(root / "s1" / "a2"));
  EXPECT_FALSE(fs::exists(root / "s1" / "staged-long-ago"));
  EXPECT_TRUE(fs::exists(root / "s1" / "staged-today" / "g.png"));
  // The two are a2, which never had a row, and staged-long-ago, whose row had to be deleted before
  // the clean-up read the catalogue.
  EXPECT_TRUE(next.log->contains(LogLevel::Info, "[janitor] reaped 2 orphaned attachment directories"));
  EXPECT_EQ(testing::lines_at_or_above(*next.log, LogLevel::Warn), std::vector<std::string>{});
}

}  // namespace
}  // namespace zelt
