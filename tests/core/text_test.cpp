#include <gtest/gtest.h>

#include "core/text.h"

namespace zelt {
namespace {

TEST(TextTest, TrimRemovesAsciiWhiteSpace) {
  EXPECT_EQ(trim(" \t\r\n a b \f\v"), "a b");
  EXPECT_EQ(trim_end("  a \n"), "  a");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(""), "");
}

}  // namespace
}  // namespace zelt
