/*
 * Covers the compact form the strict parser uses for arrays of byte values, from parsing through
 * decoding to writing. Such a node holds its values as raw bytes in text and leaves items empty,
 * yet it has to decode, print and report errors like an ordinary array. Arrays written in another
 * way take the general path. Binary JSON values are checked as the writing side of the same idea.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_node.h"
#include "dispatch/decode.h"

namespace zelt {
namespace {

using json::Node;
using json::parse_strict;

struct Pair {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  ZELT_RECORD(Pair, ZELT_FIELD(a), ZELT_FIELD(b))
};

struct Names {
  std::vector<std::string> names;
  ZELT_RECORD(Names, ZELT_FIELD(names))
};

// Returns the error text, or a fixed marker when decoding succeeds, so a wrongly accepted input
// shows up as a mismatch in the table.
template <class T>
std::string decoded_or_error(std::string_view text) {
  try {
    decode::decode_text<T>(text);
    return "(decoded)";
  } catch (const json::ParseError& e) {
    return e.what();
  }
}

// File contents sent by the page are arrays of byte values; the reader keeps
// them as bytes, and every reader of the tree sees the same array as before.
TEST(JsonByteItemsTest, ArraysOfByteValuesAreKeptAsBytes) {
  Node n = parse_strict("[0,10,255]");
  EXPECT_TRUE(n.byte_items);
  EXPECT_TRUE(n.items.empty());
  // Code that needs the length must ask item_count, because items is empty here although the array
  // has three elements.
  EXPECT_EQ(n.item_count(), 3u);
  EXPECT_EQ(n.text, std::string("\x00\x0a\xff", 3));
  EXPECT_EQ(dump_compact(json::to_json(n)), "[0,10,255]");
  EXPECT_EQ(decode::decode<std::vector<std::uint8_t>>(n), (std::vector<std::uint8_t>{0, 10, 255}));
  EXPECT_EQ(decode::decode<std::vector<int>>(n), (std::vector<int>{0, 10, 255}));
  // A record also decodes from an array, by position: 1 goes to the first field and 2 to the
  // second.
  Pair p = decode::decode<Pair>(parse_strict(R"({"x":[1,2]})").members[0].second);
  EXPECT_EQ(p.a, 1);
  EXPECT_EQ(p.b, 2);

  // What is not plainly written byte values takes the general path, with its own messages.
  for (const char* general : {"[]", "[1, 2]", "[ 1]", "[1,256]", "[-0]", "[1.0]", "[1e0]", "[\"a\"]", "[[1]]"})
    EXPECT_FALSE(parse_strict(general).byte_items) << general;
  struct Refused {
    const char* text;
    const char* message;
  };
  // Columns count from 1. In [1,2,] column 5 is the last comma, in [1;2] column 3 is the
  // semicolon, and a list cut short reports its last character, column 4.
  const Refused refused[] = {
      {"[01]", "invalid number at line 1 column 2"},
      {"[1,2,]", "trailing comma at line 1 column 5"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[1;2]", "expected `,` or `]` at line 1 column 3"},
  };
  for (const auto& r : refused) {
    try {
      parse_strict(r.text);
      ADD_FAILURE() << r.text;
    } catch (const json::ParseError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

TEST(JsonByteItemsTest, DecodingMessagesPlaceEachElementWhereItEnded) {
  struct Case {
    const char* story;
    std::string message;
    std::string expected;
  };
  // An element's error is placed at its last character: in [1,22,200] the 200 fills columns 7 to
  // 9, and the two blanks of the second case move its end to 11. A wrong length is reported at the
  // closing bracket, column 7 of [1,2,3].
  const Case cases[] = {
      {"an element too large for i8", decoded_or_error<std::vector<std::int8_t>>("[1,22,200]"),
       "invalid value: integer `200`, expected i8 at line 1 column 9"},
      {"the same written with blanks", decoded_or_error<std::vector<std::int8_t>>("[1, 22, 200]"),
       "invalid value: integer `200`, expected i8 at line 1 column 11"},
      {"on a later line", decoded_or_error<Names>("{\n\"names\":[5,6]}"),
       "invalid type: integer `5`, expected a string at line 2 column 10"},
      {"a record given as too long an array", decoded_or_error<Pair>("[1,2,3]"),
       "invalid length 3, expected fewer elements in array at line 1 column 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected) << c.story;
}

TEST(JsonByteItemsTest, BinaryValuesAreWrittenAsTheirByteValues) {
  Json result = Json::object();
  result["data"] = Json::binary(std::vector<std::uint8_t>{1, 2, 255});
  result["size"] = 3;
  EXPECT_EQ(dump_compact(result), R"({"data":[1,2,255],"size":3})");
  // Pretty output keeps binary on one line, where an ordinary array puts each element on its own.
  EXPECT_EQ(dump_pretty(result), "{\n  \"data\": [1,2,255],\n  \"size\": 3\n}");
  EXPECT_EQ(dump_compact(Json::binary(std::vector<std::uint8_t>{})), "[]");
}

}  // namespace
}  // namespace zelt
