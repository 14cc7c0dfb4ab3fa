// A large file written in place of another: the earlier file stays until the
// new one is complete, and the hidden files of writers that are gone do not
// pile up beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

void write_to(const PendingFile& file, const std::string& bytes) {
  ASSERT_EQ(::write(file.fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PendingFileTest, TheEarlierFileStaysUntilTheNewOneIsCommittedAndAnUncommittedOneLeavesNothing) {
  testing::TempDir dir;
  const fs::path dest = dir / "space.zip";
  write_file_atomic(dest, "the earlier bundle");
  {
    PendingFile file(dest);
    write_to(file, "half of a new bundle");
    EXPECT_EQ(read_file_or_throw(dest), "the earlier bundle");
  }
  EXPECT_EQ(read_file_or_throw(dest), "the earlier bundle");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"space.zip"});

  PendingFile file(dest);
  write_to(file, "the new bundle");
  file.commit();
  EXPECT_EQ(read_file_or_throw(dest), "the new bundle");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"space.zip"});
}

TEST(PendingFileTest, TheHiddenFileOfAWriterThatIsGoneIsRemovedButOneStillWrittenIsKept) {
  testing::TempDir dir;
  const fs::path dest = dir / "space.zip";
  // A writer killed part-way: its file is there, nobody holds its lock.
  write_file_atomic(dir / ".space.zip.pending-99999-0", "a killed export");
  // A writer still under way, in another process, holds its lock.
  const fs::path busy = dir / ".space.zip.pending-99998-0";
  write_file_atomic(busy, "an export under way");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    const int fd = ::open(busy.c_str(), O_RDONLY);
    ::flock(fd, LOCK_EX);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Another destination's hidden file is not this writer's business.
  write_file_atomic(dir / ".other.zip.pending-99999-0", "another bundle");

  {
    PendingFile file(dest);
    write_to(file, "the new bundle");
    file.commit();
  }
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{".other.zip.pending-99999-0", ".space.zip.pending-99998-0", "space.zip"}));
}

TEST(PendingFileTest, AFolderOrAMissingFolderIsRefusedAsAnIoErrorBeforeAnythingIsWritten) {
  testing::TempDir dir;
  create_dirs(dir / "a folder");
  for (const fs::path& dest : {dir / "a folder", dir / "missing" / "space.zip"}) {
    try {
      PendingFile file(dest);
      ADD_FAILURE() << dest;
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Io) << dest;
    }
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a folder"});
}

}  // namespace
}  // namespace zelt
