/*
 * Checks the helpers that read a finished output folder: the highest page index in JSON text, the
 * picture links in Markdown, the ordering of files by size and the walk that gathers Markdown
 * files. The index search gets plain strings, while the other helpers work on real files, folders
 * and symbolic links in temporary directories made for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "documents/mineru/mineru_output.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

TEST(MineruOutputTest, PageIndexesAreReadWhereverTheKeyStands) {
  struct Case {
    const char* story;
    std::string text;
    std::optional<std::uint64_t> max;
  };
  // Two neighbouring numbers mark the limit: 18446744073709551615 is 2^64 - 1 and comes back,
  // while one more gives nullopt instead of wrapping round to 0.
  const Case cases[] = {
      {"the largest of several", R"([{"page_idx": 0}, {"page_idx":4}, {"page_idx":2}])", 4},
      {"Unicode white space after the key is skipped", "\"page_idx\":\u3000\u00a0\t 7", 7},
      {"no digits give nothing for that key", R"({"page_idx": "3"}, {"page_idx":1})", 1},
      {"a value past 64 bits gives nothing", R"({"page_idx": 18446744073709551616})", std::nullopt},
      {"the largest 64-bit value fits", R"({"page_idx": 18446744073709551615})", 18446744073709551615ull},
      {"the key counts outside any JSON structure", "noise \"page_idx\":12 noise", 12},
      {"no key", R"([{"type": "text"}])", std::nullopt},
      {"a key at the very end", "\"page_idx\":", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(documents::find_max_page_idx(c.text), c.max) << c.story;
}

TEST(MineruOutputTest, TheLinkPatternFindsBothLinksPastAMillionCharacterAltText) {
  testing::TempDir dir;
  create_dirs(dir / "images");
  write_file_atomic(dir / "images/a.jpg", "a");
  write_file_atomic(dir / "images/b.png", "b");
  // The first link has a million characters between its brackets and the second has none; neither
  // may keep the other from being found.
  const std::string markdown = "![" + std::string(1'000'000, 'x') + "](images/a.jpg) and ![](images/b.png)";
  ASSERT_EQ(documents::compile_image_link_pattern().link_group, 2);
  const auto images = documents::collect_markdown_images(markdown, dir.path());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].reference, "images/a.jpg");
  EXPECT_EQ(images[1].reference, "images/b.png");
  EXPECT_EQ(images[1].path, (dir / "images/b.png").string());
}

TEST(MineruOutputTest, WithoutAnImagesFolderNoLinkCounts) {
  testing::TempDir dir;
  // The picture exists, but directly in the folder and not under images/, so the link has nothing
  // to point to.
  write_file_atomic(dir / "a.jpg", "a");
  EXPECT_TRUE(documents::collect_markdown_images("![x](images/a.jpg)", dir.path()).empty());
}

TEST(MineruOutputTest, TheSizeSortKeepsTheWalksOrderForEqualSizesAndFollowsLinks) {
  testing::TempDir dir;
  write_file_atomic(dir / "one.md", "12345");
  write_file_atomic(dir / "two.md", "12345");
  write_file_atomic(dir / "big.md", std::string(50, 'b'));
  fs::create_symlink(dir / "big.md", dir / "link.md");
  // link.md counts with the 50 bytes of its target and leads; one.md and two.md tie at 5 bytes and
  // keep their given order; missing.md has no size to read and still stays in the list, at the
  // end.
  std::vector<fs::path> files = {dir / "one.md", dir / "missing.md", dir / "two.md", dir / "link.md"};
  documents::sort_by_file_size_desc(files);
  const std::vector<fs::path> expected = {dir / "link.md", dir / "one.md", dir / "two.md", dir / "missing.md"};
  EXPECT_EQ(files, expected);
}

TEST(MineruOutputTest, TheMarkdownWalkNeverFollowsALinkedFolder) {
  testing::TempDir dir, elsewhere;
  // Reachable from the walked folder only through the link, so it would turn up in found if the
  // walk entered linked folders.
  write_file_atomic(elsewhere / "outside.md", "outside");
  create_dirs(dir / "a");
  write_file_atomic(dir / "a/inside.md", "inside");
  fs::create_directory_symlink(elsewhere.path(), dir / "linked");
  Logger log;
  std::vector<fs::path> found;
  documents::collect_markdown_files(log, dir.path(), 0, found);
  EXPECT_EQ(found, std::vector<fs::path>{dir / "a/inside.md"});
}

}  // namespace
}  // namespace zelt
