// What /proc tells of the files other programs hold open and of the folders
// they work in, as the sync asks it about a repository's lock files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/files.h"
#include "platform/process_file_use.h"
#include "support/other_process.h"
#include "support/test_core.h"

namespace zelt::platform {
namespace {

namespace fs = std::filesystem;

struct ProcessFileUseTest : ::testing::Test {
  ProcessFileUseTest() {
    fs::create_directories(repo / "sub");
    for (const auto& f : {held, loose}) write_file_atomic(f, "");
  }
  testing::TempDir dir;
  fs::path repo = dir / "repo";
  fs::path held = repo / "index.lock";
  fs::path loose = repo / "HEAD.lock";
};

// A program holding a file of the folder open works inside it, too.
TEST_F(ProcessFileUseTest, AFileAnotherProgramHoldsOpenIsNamedAndOneNobodyHoldsIsNot) {
  auto other = testing::OtherProcess::holding_open(held);
  const auto use = read_process_file_use({held, loose}, repo);
  ASSERT_TRUE(use);
  EXPECT_EQ(use->held_open, (std::set<fs::path>{held}));
  EXPECT_TRUE(use->works_inside);

  other.end();
  const auto after = read_process_file_use({held, loose}, repo);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->held_open.empty());
  EXPECT_FALSE(after->works_inside);
}

// The sync itself is no other program working in the repository.
TEST_F(ProcessFileUseTest, AFileThisProcessHoldsOpenCountsTooButDoesNotMakeItWorkInside) {
  const int fd = ::open(loose.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto use = read_process_file_use({held, loose}, repo);
  ::close(fd);
  ASSERT_TRUE(use);
  EXPECT_EQ(use->held_open, (std::set<fs::path>{loose}));
  EXPECT_FALSE(use->works_inside);
}

TEST_F(ProcessFileUseTest, AProgramHoldingAFileBelowTheFolderOpenWorksInsideAndOneBesideItDoesNot) {
  write_file_atomic(repo / "sub" / "n1.json", "{}");
  write_file_atomic(dir / "beside.json", "{}");
  struct Case {
    fs::path file;
    bool inside;
  };
  const Case cases[] = {{repo / "sub" / "n1.json", true}, {dir / "beside.json", false}};
  for (const auto& c : cases) {
    auto other = testing::OtherProcess::holding_open(c.file);
    const auto use = read_process_file_use({held}, repo);
    ASSERT_TRUE(use);
    EXPECT_EQ(use->works_inside, c.inside) << c.file;
  }
}

TEST_F(ProcessFileUseTest, WhereTheProcessesCannotBeReadNothingIsTold) {
  EXPECT_FALSE(read_process_file_use({held}, repo, dir / "no-proc"));
}

TEST_F(ProcessFileUseTest, AProgramWorkingAtOrBelowTheFolderWorksInsideAndOneBesideItDoesNot) {
  struct Case {
    fs::path folder;
    bool inside;
  };
  fs::create_directories(dir / "repo-old");
  const Case cases[] = {{repo, true}, {repo / "sub", true}, {dir / "repo-old", false}, {dir.path(), false}};
  for (const auto& c : cases) {
    auto other = testing::OtherProcess::working_in(c.folder);
    const auto use = read_process_file_use({held}, repo);
    ASSERT_TRUE(use);
    EXPECT_EQ(use->works_inside, c.inside) << c.folder;
  }
}

}  // namespace
}  // namespace zelt::platform
