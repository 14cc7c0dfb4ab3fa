/*
 * Checks reading and writing of form-encoded pairs: order and repeated names survive, a plus sign
 * reads as a blank, and text that is written and read again comes back unchanged.
 */
#include <gtest/gtest.h>

#include "core/form_urlencoded.h"

namespace zelt {
namespace {

TEST(FormUrlencodedTest, PairsReadInOrderWithRepeatsKept) {
  struct Case {
    const char* query;
    FormPairs pairs;
  };
  const Case cases[] = {
      {"", {}},
      {"t=a&r=b", {{"t", "a"}, {"r", "b"}}},
      {"r=1&r=2", {{"r", "1"}, {"r", "2"}}},
      {"a+b=c+d", {{"a b", "c d"}}},
      {"x=%7B%22k%22%3A1%7D", {{"x", "{\"k\":1}"}}},
      {"x=%2", {{"x", "%2"}}},    // a malformed escape stays
      {"x=%zz1", {{"x", "%zz1"}}},
      {"&&k&v=", {{"k", ""}, {"v", ""}}},
      {"k=a=b", {{"k", "a=b"}}},
      {"u=%C3%A9", {{"u", "\xC3\xA9"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_form_pairs(c.query), c.pairs) << c.query;
}

TEST(FormUrlencodedTest, FirstAndLastValues) {
  FormPairs pairs = read_form_pairs("t=1&r=a&t=2&r=b");
  EXPECT_EQ(*first_form_value(pairs, "r"), "a");
  EXPECT_EQ(*last_form_value(pairs, "r"), "b");
  EXPECT_EQ(*last_form_value(pairs, "t"), "2");
  // A missing name gives a null pointer, so callers must test the result before they dereference
  // it.
  EXPECT_EQ(last_form_value(pairs, "x"), nullptr);
}

TEST(FormUrlencodedTest, WrittenAsTheUrlStandardSerialises) {
  // The percent sign is escaped too, so %2F inside the value becomes %252F and reads back as %2F,
  // not as a slash.
  EXPECT_EQ(write_form_pairs({{"t", "ab-1"}, {"p", "asset://localhost/%2Fx?v=1"}}),
            "t=ab-1&p=asset%3A%2F%2Flocalhost%2F%252Fx%3Fv%3D1");
  EXPECT_EQ(write_form_pairs({{"a b", "*-._~!'()"}}), "a+b=*-._%7E%21%27%28%29");
  FormPairs round = {{"r", "{\"x\": \"\xC3\xA9 & +\"}"}};
  EXPECT_EQ(read_form_pairs(write_form_pairs(round)), round);
}

}  // namespace
}  // namespace zelt
