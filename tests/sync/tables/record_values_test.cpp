/*
 * Pins how database values turn into JSON and back. Two tables fix the exact result in each
 * direction, and a last test sends values through both directions in turn. Integers, reals, texts
 * and blobs have to stay apart in the JSON text, since that text is what the way back starts from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json_node.h"
#include "sync/tables/record_values.h"

namespace zelt::sync {
namespace {

// Parses strictly and converts to the Json type that json_to_sql_value takes.
Json parse(std::string_view text) { return json::to_json(json::parse_strict(text)); }

TEST(RecordValuesTest, StoredValueToJson) {
  struct Case {
    db::Value value;
    std::string json;
  };
  // A real keeps its fraction or exponent, so 1.0 is written "1.0" and not "1", which would come
  // back as an integer. NaN and infinity have no JSON form and become null. The literal "a\xff"
  // "b" is split because a hex escape would otherwise take the b as a further digit.
  const Case cases[] = {
      {db::Value(), "null"},
      {db::Value(1), "1"},
      {db::Value(-9223372036854775807LL - 1), "-9223372036854775808"},
      {db::Value(1.0), "1.0"},
      {db::Value(0.1), "0.1"},
      {db::Value(3582.495733256628), "3582.495733256628"},
      {db::Value(-0.0), "-0.0"},
      {db::Value(1e-7), "1e-07"},
      {db::Value(1e20), "1e+20"},
      {db::Value(std::nan("")), "null"},
      {db::Value(std::numeric_limits<double>::infinity()), "null"},
      {db::Value("caf\xc3\xa9"), "\"caf\xc3\xa9\""},
      {db::Value(std::string("a\xff" "b")), "\"a\xef\xbf\xbd" "b\""},
      {db::Value(db::Blob{"\x01\x02\x03"}), R"({"$b64":"AQID"})"},
      {db::Value(db::Blob{"\x01"}), R"({"$b64":"AQ=="})"},
      {db::Value(db::Blob{"\x01\x02"}), R"({"$b64":"AQI="})"},
      {db::Value(db::Blob{}), R"({"$b64":""})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_compact(sql_value_to_json(c.value)), c.json) << c.json;
}

TEST(RecordValuesTest, JsonToStoredValue) {
  struct Case {
    std::string json;
    db::Value value;
  };
  // 18446744073709551615 is past the signed 64-bit range and becomes a real. An object counts as a
  // blob when "$b64" is its sole key; with a second key it is stored as JSON text, with its keys
  // in their given order.
  const Case cases[] = {
      {"null", db::Value()},
      {"true", db::Value(1)},
      {"false", db::Value(0)},
      {"1", db::Value(1)},
      {"-5", db::Value(-5)},
      {"9223372036854775807", db::Value(9223372036854775807LL)},
      {"18446744073709551615", db::Value(18446744073709551615.0)},
      {"1.0", db::Value(1.0)},
      {"2e3", db::Value(2000.0)},
      {"\"text\"", db::Value("text")},
      {R"({"$b64":"AQID"})", db::Value(db::Blob{"\x01\x02\x03"})},
      {R"({"$b64":"AQ=="})", db::Value(db::Blob{"\x01"})},
      {R"({"$b64":""})", db::Value(db::Blob{})},
      {R"({"$b64":"AQ"})", db::Value()},        // padding missing
      {R"({"$b64":"A*=="})", db::Value()},      // not the alphabet
      {R"({"$b64":5})", db::Value(db::Blob{})},  // not a text
      {R"({"$b64":"AQ==","x":1})", db::Value(R"({"$b64":"AQ==","x":1})")},
      {R"({"b":1,"a":[2]})", db::Value(R"({"b":1,"a":[2]})")},
      {"[1,\"x\"]", db::Value("[1,\"x\"]")},
  };
  for (const auto& c : cases) EXPECT_EQ(json_to_sql_value(parse(c.json)), c.value) << c.json;
}

TEST(RecordValuesTest, RoundTripKeepsKindAndBytes) {
  // The explicit length 2 keeps the NUL byte, at which a plain literal would end.
  const db::Value values[] = {db::Value(1.0), db::Value(1), db::Value(db::Blob{std::string("\0\xff", 2)}),
                              db::Value(db::Blob{}), db::Value("x"), db::Value()};
  for (const auto& v : values) {
    auto text = dump_compact(sql_value_to_json(v));
    EXPECT_EQ(json_to_sql_value(parse(text)), v) << text;
  }
}

}  // namespace
}  // namespace zelt::sync
