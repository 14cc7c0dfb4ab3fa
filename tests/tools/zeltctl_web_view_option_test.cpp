/*
 * Checks that --web-view is read as a flag without a value and is off when not given.
 */
#include <gtest/gtest.h>

#include "zeltctl/options.h"

namespace zelt::ctl {
namespace {

TEST(ZeltctlWebViewOptionTest, AFlagAmongTheOptions) {
  const char* with[] = {"zeltctl", "--data-dir", "/tmp/d", "--web-view", "call", "data_dir"};
  Options o = parse_options(6, with);
  EXPECT_FALSE(o.error);
  EXPECT_TRUE(o.web_view);
  EXPECT_EQ(o.data_dir, std::filesystem::path("/tmp/d"));
  // rest is the index of the first word after the options, here "call"; with none left it equals
  // the argument count, as in the next case.
  EXPECT_EQ(o.rest, 4);

  const char* alone[] = {"zeltctl", "--web-view"};
  o = parse_options(2, alone);
  EXPECT_TRUE(o.web_view);
  EXPECT_EQ(o.rest, 2);

  const char* without[] = {"zeltctl", "call", "data_dir"};
  EXPECT_FALSE(parse_options(3, without).web_view);
}

}  // namespace
}  // namespace zelt::ctl
