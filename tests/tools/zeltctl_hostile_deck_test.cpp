// A slide deck of a few MB whose slides inflate to gigabytes of blanks, read
// by both commands that read slide decks in a zeltctl held to less memory
// than one slide inflates to: each refuses it with its reader's sentence at
// the first slide, and a real deck still reads under the same limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "support/office_fixtures.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::run_lines;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// Address space, not resident memory: zeltctl's threads reserve their stacks
// and heaps up front, so this is far above what it touches.
constexpr std::uint64_t kAddressSpace = 1024 * kMiB;

TEST(ZeltctlHostileDeckTest, TenSlidesOfBlanksAreRefusedAtTheFirstWithinALimitedMemory) {
  testing::TempDir dir;
  const auto data = dir / "data";
  const auto documents = data / "documents";
  create_dirs(documents);
  testing::write_one_run_deck(documents / "blanks.pptx", 10, 250 * kMiB);
  EXPECT_LT(std::filesystem::file_size(documents / "blanks.pptx"), 16 * kMiB);
  testing::write_zip(documents / "deck.pptx", {{"ppt/slides/slide1.xml", testing::slide_xml({"Plain words"})}});
  create_dirs(dir / "home");

  const std::string blanks = (documents / "blanks.pptx").string();
  const std::string deck = (documents / "deck.pptx").string();
  // No extraction tool under an empty home: the command's own reader answers.
  const std::string launcher =
      "HOME=" + (dir / "home").string() + " prlimit --as=" + std::to_string(kAddressSpace) + " -- ";
  const auto answers = run_lines(data,
                                 {
                                     "doc_read_units " + args({{"path", blanks}}),
                                     "file_extract_text " + args({{"path", blanks}}),
                                     "doc_read_units " + args({{"path", deck}}),
                                     "file_extract_text " + args({{"path", deck}}),
                                 },
                                 launcher);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0], R"(err "IO error: the document holds more than 64 MiB of text")");
  EXPECT_EQ(answers[1], R"(err "Failed to read ppt/slides/slide1.xml: the document holds more than 64 MiB of text")");
  EXPECT_EQ(testing_ctl::ok_value(answers[2])["units"][0]["text"], "Plain words");
  EXPECT_EQ(testing_ctl::ok_value(answers[3])["text"], "--- Slide 1 ---\nPlain words\n");
}

}  // namespace
}  // namespace zelt
