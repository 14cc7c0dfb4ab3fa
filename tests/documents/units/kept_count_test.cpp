/*
 * Checks a running count against a fixed cap: add tells whether the total is still within it,
 * passed keeps the verdict, and over_text words the overrun with the cap in comma-grouped digits.
 */
#include <gtest/gtest.h>

#include "documents/units/kept_count.h"

namespace zelt {
namespace {

using documents::grouped_count;
using documents::KeptCount;

TEST(KeptCountTest, ACountPassesItsCapAtThePieceAfterItAndSaysSoInGroupedDigits) {
  KeptCount count(3, "slides");
  EXPECT_TRUE(count.add());
  EXPECT_TRUE(count.add(2));
  EXPECT_FALSE(count.passed());
  EXPECT_FALSE(count.add());
  EXPECT_TRUE(count.passed());
  // Once past, it stays past however much more comes.
  EXPECT_FALSE(count.add(~std::uint64_t{0}));
  EXPECT_EQ(count.over_text(), "more than 3 slides");

  KeptCount many(std::uint64_t{1} << 40, "cells");
  // The largest 64-bit value passes the cap of 2^40 in a single add.
  EXPECT_FALSE(many.add(~std::uint64_t{0}));
  EXPECT_EQ(many.over_text(), "more than 1,099,511,627,776 cells");
  EXPECT_EQ(grouped_count(0), "0");
  EXPECT_EQ(grouped_count(999), "999");
  EXPECT_EQ(grouped_count(1000), "1,000");
  EXPECT_EQ(grouped_count(10'000'000), "10,000,000");
}

}  // namespace
}  // namespace zelt
