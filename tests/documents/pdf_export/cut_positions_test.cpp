// Where the tall page is cut: the lowest block bottom within reach, else a
// hard cut, the end appended unless a cut lies within a pixel of it, and the cap.
#include <gtest/gtest.h>

#include "documents/pdf_export/cut_positions.h"

namespace zelt::pdf_export {
namespace {

TEST(CutPositions, CutsAtTheLowestBottomWithinReachOrHard) {
  struct Case {
    const char* story;
    double height;
    double usable;
    std::vector<double> bottoms;
    std::vector<double> cuts;
  };
  const Case cases[] = {
      {"no bottoms: hard cuts every usable height", 250, 100, {}, {0, 100, 200, 250}},
      {"a bottom exactly at y + U + 0.5 is taken", 250, 100, {100.5}, {0, 100.5, 200.5, 250}},
      {"a bottom at y + 2 is not", 250, 100, {2}, {0, 100, 200, 250}},
      {"just past y + 2 it is", 250, 100, {2.01}, {0, 2.01, 102.01, 202.01, 250}},
      {"the greatest of several", 250, 100, {30, 90, 60}, {0, 90, 190, 250}},
      {"a bottom beyond reach leaves a hard cut, and is then too close", 250, 100, {100.6}, {0, 100, 200, 250}},
      {"a cut within one pixel of the end closes the list", 1000, 300, {699, 999.3}, {0, 300, 600, 699, 999.3}},
      {"a page that fits: the start and the end", 500, 878.35, {100, 480}, {0, 500}},
  };
  for (const auto& c : cases) {
    auto cuts = cut_positions(c.height, c.usable, c.bottoms);
    ASSERT_EQ(cuts.size(), c.cuts.size()) << c.story;
    for (std::size_t i = 0; i < cuts.size(); ++i) EXPECT_DOUBLE_EQ(cuts[i], c.cuts[i]) << c.story << " at " << i;
  }
}

TEST(CutPositions, AVeryTallDocumentStopsAfterFourThousandCutsAndEndsAtItsHeight) {
  auto cuts = cut_positions(1'000'000, 10, {});
  ASSERT_EQ(cuts.size(), kMostCuts + 2);
  EXPECT_DOUBLE_EQ(cuts[kMostCuts], 40'000);
  EXPECT_DOUBLE_EQ(cuts.back(), 1'000'000);
}

}  // namespace
}  // namespace zelt::pdf_export
