/*
 * Writes five equal lines through a size-limited log sink, then reads the folder to show that
 * rotation loses no line and no file outgrows the limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files.h"
#include "core/log.h"
#include "support/test_core.h"

namespace zelt {
namespace {

TEST(RotatingFileSinkTest, FullFileIsRenamedAndEveryOldFileKept) {
  testing::TempDir dir;
  const std::string message(60, 'm');
  const auto line_size = format_log_line(LogLevel::Info, "t", message).size();
  {
    RotatingFileSink sink(dir.path(), "zelt", line_size * 2);
    for (int i = 0; i < 5; ++i) sink.write(LogLevel::Info, "t", message);
  }
  int renamed = 0;
  std::size_t lines = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    auto name = entry.path().filename().string();
    if (name != "zelt.log") {
      EXPECT_EQ(name.rfind("zelt_", 0), 0u) << name;
      ++renamed;
    }
    auto text = read_file(entry.path());
    ASSERT_TRUE(text);
    EXPECT_LE(text->size(), line_size * 2) << name;
    lines += static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));
  }
  // Two lines fit in a file, so the third and the fifth write each rename a full one, leaving 2 +
  // 2 lines in renamed files and 1 in zelt.log.
  EXPECT_EQ(renamed, 2);
  EXPECT_EQ(lines, 5u);
}

}  // namespace
}  // namespace zelt
