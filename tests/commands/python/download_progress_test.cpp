#include <gtest/gtest.h>

#include <vector>

#include "commands/python/download_progress.h"

namespace zelt {
namespace {

TEST(DownloadProgressTest, AnEventEachTimeMoreThanAMillionBytesCameSinceTheLast) {
  // 3,500,000 bytes in pieces of 600,000: events after the 2nd, 4th and 6th.
  python::DownloadProgress progress;
  std::vector<int> events;
  std::uint64_t left = 3'500'000;
  for (int piece = 1; left > 0; ++piece) {
    const std::uint64_t n = std::min<std::uint64_t>(left, 600'000);
    left -= n;
    if (progress.add(n)) events.push_back(piece);
  }
  EXPECT_EQ(events, (std::vector<int>{2, 4, 6}));

  // Exactly a million is not more than a million.
  python::DownloadProgress exact;
  EXPECT_FALSE(exact.add(1'000'000));
  EXPECT_TRUE(exact.add(1));
}

}  // namespace
}  // namespace zelt
