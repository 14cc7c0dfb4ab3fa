/*
 * Tests the JSON layer from both ends: the strict parser that builds a Node tree, and the writers
 * that turn Json values into text. The parser keeps duplicate keys, tells integer kinds from
 * floats, and reports a reason with line and column. The writers have compact, pretty and ASCII
 * forms, which share the rules for floats and for replacing invalid UTF-8. Several tests join the
 * two halves by writing a value and parsing it again, and random input uses fixed seeds so that a
 * failure can be repeated.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "core/json.h"
#include "core/json_node.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using json::Node;
using json::parse_strict;

TEST(StrictJsonTest, KeepsDuplicatesAndNumberKinds) {
  // The spelling decides the kind: 1 is UInt, -2 is Int, and 1.0 and 1e2 are Float although both
  // are whole numbers. The value of "c" is the largest 64-bit unsigned integer, which a signed or
  // double field could not hold exactly.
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
      // Only the reason is compared here; what() would add the line and column.
      EXPECT_EQ(e.reason(), c.reason) << c.text;
    }
  }
}

TEST(StrictJsonTest, ReportsLineAndColumnAndLimitsDepth) {
  try {
    parse_strict("{\n  \"a\": x\n}");
    FAIL();
  } catch (const json::ParseError& e) {
    // The second line starts with two blanks, the quoted key fills columns 3 to 5, then come the
    // colon and a blank, so x stands in column 8.
    EXPECT_STREQ(e.what(), "expected value at line 2 column 8");
  }
  // Nesting is limited so that hostile depth ends in a ParseError: 200 levels are refused and 100
  // still pass.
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
  // Signed and unsigned storage of the same number are equal, but -1 must not match
  // 18446744073709551615, which has the same 64 bits. Member order in objects is ignored, while
  // element order in arrays counts.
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

TEST(JsonLayoutTest, FloatsInTheShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  // A float always shows a point or an exponent, so that it reads back as a float. Plain notation
  // holds for 123456789012345.0 and 0.0001; 1e15 and 1e-5 already switch to an exponent, written
  // with at least two digits. JSON has no form for NaN or infinity, hence null.
  const Case cases[] = {
      {1.0, "1.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {3582.495733256628, "3582.495733256628"},
      {-3.556169393814842e-26, "-3.556169393814842e-26"},
      {123456789012345.0, "123456789012345.0"},
      {1e15, "1e+15"},
      {0.0001, "0.0001"},
      {1e-5, "1e-05"},
      {2.5e-7, "2.5e-07"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::nan(""), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_float_text(c.value), c.text) << c.text;
    EXPECT_EQ(dump_compact(Json(c.value)), c.text) << c.text;
  }
}

TEST(JsonLayoutTest, EveryWrittenFloatReadsBackAsTheSameFloat) {
  std::mt19937_64 bits(20260301);
  for (int k = 0; k < 200000; ++k) {
    // Random bit patterns reach tiny, huge and subnormal values alike, which a uniform draw over a
    // numeric range would hardly do.
    std::uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    // NaN and infinity are written as null and cannot read back.
    if (!std::isfinite(d)) continue;
    const auto text = dump_compact(Json(d));
    const Node n = parse_strict(text);
    ASSERT_EQ(n.kind, Node::Kind::Float) << text;
    // Comparing the bytes also tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&n.float_value, &d, sizeof d), 0) << text;
  }
}

TEST(JsonLayoutTest, StringsEscapeOnlyWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Each invalid byte becomes its own U+FFFD, the bytes ef bf bd. In the last case 80 may not
  // follow e0, so both are replaced and the z after them is kept.
  const Case cases[] = {
      {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "\"\x7f caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\""},
      {"a\xff\xc3", "\"a\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xe0\x80z", "\"\xef\xbf\xbd\xef\xbf\xbdz\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dump_compact(Json(c.text)), c.json) << c.json;
    // A braced pair that starts with a string becomes an object member, so this runs the same text
    // through the writer as a key.
    EXPECT_EQ(dump_compact(Json{{c.text, 1}}), "{" + c.json + ":1}") << c.json;
  }
}

TEST(JsonLayoutTest, TheAsciiFormEscapesEveryCharacterOutsideAscii) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Characters above U+FFFF need two escapes: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
  // give d83d and lower ten de00.
  const Case cases[] = {
      {"plain \"q\" \\ \n\x7f", "\"plain \\\"q\\\" \\\\ \\n\x7f\""},  // DEL is ASCII: as it is
      {"caf\xc3\xa9 \xe4\xb8\xad", R"("caf\u00e9 \u4e2d")"},
      {"\xf0\x9f\x98\x80!", R"("\ud83d\ude00!")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"a\xff", R"("a\ufffd")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dump_ascii(Json(c.text)), c.json) << c.json;
    EXPECT_EQ(dump_ascii(Json{{c.text, {1.5, c.text}}}), "{" + c.json + ":[1.5," + c.json + "]}") << c.json;
  }
}

// Plain bytes are skipped eight at a time: a character that needs escaping
// at any place of a long string, or a run of them, is still found.
TEST(JsonLayoutTest, EveryPlaceOfALongStringIsEscapedAlike) {
  // The NUL entry is built with a count, because a "\0" literal would convert to an empty string.
  const std::string specials[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\xc3\xa9", "\xf0\x9f\x98\x80"};
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // Up to 39 pieces, about a quarter of them special, put escapes at varied offsets within and
    // across the eight-byte steps.
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      text += random() % 4 == 0 ? specials[random() % std::size(specials)] : std::string(1, static_cast<char>('a' + random() % 26));
    // The library's own writer escapes the same characters (valid UTF-8, no DEL here).
    EXPECT_EQ(dump_compact(Json(text)), Json(text).dump()) << Json(text).dump();
    EXPECT_EQ(dump_ascii(Json(text)), Json(text).dump(-1, ' ', true)) << Json(text).dump();
  }
}

TEST(JsonLayoutTest, CompactAndPrettyForms) {
  Json j = Json::object();
  j["n"] = nullptr;
  j["t"] = true;
  // Written as a subtraction because 9223372036854775808 does not fit in a long long, even with a
  // minus sign before it.
  j["i"] = -9223372036854775807LL - 1;
  j["u"] = 18446744073709551615ull;
  j["f"] = 2.0;
  j["e"] = Json::object();
  j["a"] = Json::array();
  j["l"] = Json::array({1, Json::array({"x"}), Json::object()});
  EXPECT_EQ(dump_compact(j),
            R"({"n":null,"t":true,"i":-9223372036854775808,"u":18446744073709551615,"f":2.0,"e":{},"a":[],)"
            R"("l":[1,["x"],{}]})");
  EXPECT_EQ(dump_pretty(j),
            "{\n  \"n\": null,\n  \"t\": true,\n  \"i\": -9223372036854775808,\n"
            "  \"u\": 18446744073709551615,\n  \"f\": 2.0,\n  \"e\": {},\n  \"a\": [],\n"
            "  \"l\": [\n    1,\n    [\n      \"x\"\n    ],\n    {}\n  ]\n}");
  EXPECT_EQ(dump_pretty(Json::object()), "{}");
  EXPECT_EQ(dump_pretty(Json(5)), "5");
}

// A locale whose decimal point is ",": an installed one, or one made from the
// system's locale sources into `scratch`; none when neither is possible.
locale_t comma_decimal_locale(const std::filesystem::path& scratch) {
  // Only the numeric category is loaded. The caller owns the returned locale and must free it.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr))) return loc;
  const auto made = scratch / "de_DE.UTF-8";
  const std::string command = "localedef -i de_DE -f UTF-8 '" + made.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return nullptr;
  ::setenv("LOCPATH", scratch.c_str(), 1);
  // LOCPATH tells the C library where to look for compiled locales; it is set just around this
  // call so that later lookups are not affected.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  ::unsetenv("LOCPATH");
  return loc;
}

TEST(StrictJsonTest, NumbersReadTheSameInAnyLocale) {
  testing::TempDir scratch;
  locale_t comma = comma_decimal_locale(scratch.path());
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma on this system";
  uselocale(comma);
  // Under a decimal comma strtod stops at the point and gives 0. Without this proof that the
  // locale is active, the test could pass while checking nothing.
  const bool locale_bites = std::strtod("0.5", nullptr) != 0.5;
  const Node n = parse_strict(R"({"a":0.5,"b":-3582.495733256628,"c":2e-3})");
  // The thread must leave the locale before it is freed, since freeing one in use is undefined.
  uselocale(LC_GLOBAL_LOCALE);
  freelocale(comma);
  EXPECT_TRUE(locale_bites);
  EXPECT_EQ(n.find("a")->float_value, 0.5);
  EXPECT_EQ(n.find("b")->float_value, -3582.495733256628);
  EXPECT_EQ(n.find("c")->float_value, 0.002);
}

TEST(JsonLayoutTest, SortedPrettyWithoutFinalNewline) {
  Json j = Json::parse(R"({"b":1,"a":{"d":1.0,"c":[1]}})");
  // Sorting reaches nested objects too, so "c" comes before "d" inside "a".
  EXPECT_EQ(dump_pretty(sort_keys(j)), "{\n  \"a\": {\n    \"c\": [\n      1\n    ],\n    \"d\": 1.0\n  },\n  \"b\": 1\n}");
  EXPECT_EQ(dump_compact(Json("\xff")), "\"\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace zelt
