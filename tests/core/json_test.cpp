#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_node.h"

namespace zelt {
namespace {

using json::Node;
using json::parse_strict;

TEST(StrictJsonTest, KeepsDuplicatesAndNumberKinds) {
  Node n = parse_strict(R"({"a":1,"a":-2,"b":1.0,"c":18446744073709551615,"d":1e2})");
  ASSERT_EQ(n.members.size(), 5u);
  EXPECT_EQ(n.members[0].first, "a");
  EXPECT_EQ(n.members[1].first, "a");
  EXPECT_EQ(n.members[0].second.kind, Node::Kind::UInt);
  EXPECT_EQ(n.members[1].second.kind, Node::Kind::Int);
  EXPECT_EQ(n.members[2].second.kind, Node::Kind::Float);
  EXPECT_EQ(n.members[3].second.uint_value, 18446744073709551615ull);
  EXPECT_EQ(n.members[4].second.kind, Node::Kind::Float);
  // The plain value keeps the last duplicate.
  EXPECT_EQ(json::to_json(n)["a"].get<int>(), -2);
}

TEST(StrictJsonTest, RefusesWhatIsNotOneJsonValue) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {"{} x", "trailing characters"},
      {"{\"a\":1,}", "trailing comma"},
      {"[1 2]", "expected `,` or `]`"},
      {"{a:1}", "key must be a string"},
      {"01", "invalid number"},
      {"1.", "invalid number"},
      {"\"\\x\"", "invalid escape"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape"},
      {"\"\xff\"", "invalid unicode code point"},
      {"1e999", "number out of range"},
      {"nul", "EOF while parsing a value"},
  };
  for (const auto& c : cases) {
    try {
      parse_strict(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const json::ParseError& e) {
      EXPECT_EQ(e.reason(), c.reason) << c.text;
    }
  }
}

TEST(StrictJsonTest, ReportsLineAndColumnAndLimitsDepth) {
  try {
    parse_strict("{\n  \"a\": x\n}");
    FAIL();
  } catch (const json::ParseError& e) {
    EXPECT_STREQ(e.what(), "expected value at line 2 column 8");
  }
  EXPECT_THROW(parse_strict(std::string(200, '[') + std::string(200, ']')), json::ParseError);
  EXPECT_NO_THROW(parse_strict(std::string(100, '[') + std::string(100, ']')));
}

TEST(StrictJsonTest, DecodesEscapesAndUnicode) {
  Node n = parse_strict(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")");
  EXPECT_EQ(n.text, "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(JsonEqualityTest, IntegersAndFloatsStayApart) {
  struct Case {
    Json a, b;
    bool equal;
  };
  const Case cases[] = {
      {Json(1), Json(1.0), false},
      {Json(1), Json(1u), true},
      {Json(-1), Json(18446744073709551615ull), false},
      {Json(1.5), Json(1.5), true},
      {Json("a"), Json("a"), true},
      {Json::parse(R"({"a":1,"b":[1,2]})"), Json::parse(R"({"b":[1,2],"a":1})"), true},
      {Json::parse(R"({"a":1})"), Json::parse(R"({"a":1.0})"), false},
      {Json::parse("[1,2]"), Json::parse("[2,1]"), false},
      {Json(nullptr), Json(false), false},
  };
  for (const auto& c : cases) EXPECT_EQ(json_equal_strict(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(JsonLayoutTest, SortedPrettyWithoutFinalNewline) {
  Json j = Json::parse(R"({"b":1,"a":{"d":1.0,"c":[1]}})");
  EXPECT_EQ(dump_pretty(sort_keys(j)), "{\n  \"a\": {\n    \"c\": [\n      1\n    ],\n    \"d\": 1.0\n  },\n  \"b\": 1\n}");
  EXPECT_EQ(dump_compact(Json("\xff")), "\"\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace zelt
