/*
 * Checks how JSON text becomes a C++ record and which message a refused text gives. Two small
 * records are declared with the same macros as the real ones, and a local enum shows how a choice
 * plugs into the decoder. Texts are parsed to a node first and then decoded, except in the last
 * test, where one call does both and so can tell the position of the error.
 */
#include <gtest/gtest.h>

#include "core/json_node.h"
#include "dispatch/decode.h"
#include "dispatch/records.h"

namespace zelt {
namespace {

using decode::DecodeError;

enum class Method { Run, All };
}  // namespace

namespace decode {
// The order must follow the enum: decode_variant's result is cast straight to Method, so "run"
// becomes 0, Run, and "all" becomes 1, All. This block stands outside the unnamed namespace
// because a specialization must be declared in a namespace that encloses its template.
constexpr std::string_view kMethodNames[] = {"run", "all"};
template <>
struct Decoder<Method> {
  static Method decode(const Node& n) { return static_cast<Method>(decode_variant(n, "Method", kMethodNames)); }
};
}  // namespace decode

namespace {

// Holds one field for each decoding rule under test: text, a ranged integer, an optional, a
// sequence and a choice.
struct Small {
  std::string name;
  std::uint8_t level = 0;
  std::optional<bool> flag;
  std::vector<std::uint8_t> bytes;
  Method method = Method::Run;
  // The array form fills the fields in this order, so ["y", 1, true, [], "run"] sets flag from its
  // third element.
  ZELT_RECORD(Small, ZELT_FIELD(name), ZELT_FIELD(level), ZELT_FIELD(flag), ZELT_FIELD(bytes), ZELT_FIELD(method))
};

std::string decode_error(std::string_view text) {
  try {
    decode::decode<Small>(json::parse_strict(text));
  } catch (const DecodeError& e) {
    return e.what();
  }
  // No expected message equals this text, so an input that decodes by mistake fails its case.
  return "(decoded)";
}

TEST(RecordDecodeTest, ObjectAndArrayForms) {
  // Members may come in another order than the fields, unknown ones are skipped, and an absent
  // optional stays empty.
  Small a = decode::decode<Small>(
      json::parse_strict(R"({"bytes":[0,255],"level":3,"name":"x","method":"all","extra":{"ignored":true}})"));
  EXPECT_EQ(a.name, "x");
  EXPECT_EQ(a.level, 3);
  EXPECT_FALSE(a.flag.has_value());
  EXPECT_EQ(a.bytes, (std::vector<std::uint8_t>{0, 255}));
  EXPECT_EQ(a.method, Method::All);

  Small b = decode::decode<Small>(json::parse_strict(R"(["y", 1, true, [], "run"])"));
  EXPECT_EQ(b.name, "y");
  EXPECT_EQ(b.flag, true);

  // An explicit null leaves an optional empty, just as leaving the member out does.
  Small c = decode::decode<Small>(json::parse_strict(R"({"name":"z","level":0,"flag":null,"bytes":[],"method":"run"})"));
  EXPECT_FALSE(c.flag.has_value());
}

TEST(RecordDecodeTest, Messages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Both 256 and -1 are integers outside 0 to 255 and give "invalid value", while 1.5 is no
  // integer and gives "invalid type". A short array is told the count it needs; a long one is only
  // told to have fewer.
  const Case cases[] = {
      {R"({"level":1,"bytes":[],"method":"run"})", "missing field `name`"},
      {R"({"name":"a","name":"b","level":1,"bytes":[],"method":"run"})", "duplicate field `name`"},
      {R"({"name":5,"level":1,"bytes":[],"method":"run"})", "invalid type: integer `5`, expected a string"},
      {R"({"name":"a","level":256,"bytes":[],"method":"run"})", "invalid value: integer `256`, expected u8"},
      {R"({"name":"a","level":-1,"bytes":[],"method":"run"})", "invalid value: integer `-1`, expected u8"},
      {R"({"name":"a","level":1.5,"bytes":[],"method":"run"})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"name":"a","level":1,"flag":"yes","bytes":[],"method":"run"})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"name":"a","level":1,"bytes":"AP8=","method":"run"})",
       "invalid type: string \"AP8=\", expected a sequence"},
      {R"({"name":"a","level":1,"bytes":[],"method":"walk"})",
       "unknown variant `walk`, expected one of `run`, `all`"},
      {R"(["a"])", "invalid length 1, expected struct Small with 5 elements"},
      {R"(["a",1,null,[],"run",7])", "invalid length 6, expected fewer elements in array"},
      {R"(null)", "invalid type: null, expected struct Small"},
      {R"("text")", "invalid type: string \"text\", expected struct Small"},
      {R"(true)", "invalid type: boolean `true`, expected struct Small"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_error(c.text), c.message) << c.text;
}

struct One {
  std::string id;
  ZELT_RECORD(One, ZELT_FIELD(id))
};

TEST(RecordDecodeTest, OneElementRecordSaysElement) {
  try {
    decode::decode<One>(json::parse_strict("[]"));
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "invalid length 0, expected struct One with 1 element");
  }
}

TEST(RecordDecodeTest, TextDecodingAddsThePosition) {
  try {
    decode::decode_text<HistoryArgs>("{\n  \"limit\": 1\n}");
    FAIL();
  } catch (const json::ParseError& e) {
    EXPECT_STREQ(e.what(), "missing field `org_id` at line 3 column 1");
  }
}

}  // namespace
}  // namespace zelt
