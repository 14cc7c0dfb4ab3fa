// The measuring answer read as a Layout: both members required, numbers only.
#include <gtest/gtest.h>

#include "documents/pdf_export/page_layout.h"

namespace zelt::pdf_export {
namespace {

TEST(PageLayout, ReadsTheHeightAndTheBottomsAndRefusesEverythingElse) {
  auto layout = parse_layout(R"({"h":1200.5,"b":[10,20.25,30],"extra":true})");
  ASSERT_TRUE(layout);
  EXPECT_DOUBLE_EQ(layout->h, 1200.5);
  EXPECT_EQ(layout->b, (std::vector<double>{10, 20.25, 30}));
  EXPECT_TRUE(parse_layout(R"({"h":0,"b":[]})"));

  for (const char* bad : {"", "not json", "[1,2]", R"({"b":[1]})", R"({"h":10})", R"({"h":"10","b":[]})",
                          R"({"h":10,"b":{}})", R"({"h":10,"b":[1,"2"]})", R"({"h":10,"b":[null]})"})
    EXPECT_FALSE(parse_layout(bad)) << bad;
}

}  // namespace
}  // namespace zelt::pdf_export
