/*
 * Turns a parsed JSON tree into C++ values by choosing a Decoder specialization from the target
 * type at compile time. Containers, optionals and records call the decoders of their element
 * types, so one call to decode walks the whole tree. A mismatch anywhere throws DecodeError, which
 * leaves all levels at once and carries the position of the node at fault. Records supply their
 * fields as a tuple of names and member pointers, and that tuple drives both the object and the
 * array form.
 */
#pragma once
// Decoding of argument records and typed values from a strict JSON tree, with
// the messages the front end reads when a call's arguments do not fit.
//
// A record lists its fields once:
//   struct HistoryArgs {
//     std::string org_id;
//     std::optional<std::uint32_t> limit;
//     ZELT_RECORD(HistoryArgs, ZELT_FIELD(org_id), ZELT_FIELD(limit))
//   };
// and is accepted as an object (any member order, unknown members ignored,
// duplicates refused, missing optional members absent) or as an array with one
// element per field in field order.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "core/json.h"
#include "core/json_node.h"

namespace zelt::decode {

using json::Node;

class DecodeError : public std::runtime_error {
 public:
  DecodeError(std::string message, json::Position at) : std::runtime_error(std::move(message)), at_(at) {}
  json::Position at() const { return at_; }

 private:
  // Kept apart from the text, so that decode_text can add line and column while other callers use
  // the message alone.
  json::Position at_;
};

[[noreturn]] inline void invalid_type(const Node& n, std::string_view expected) {
  throw DecodeError(fmt::format("invalid type: {}, expected {}", json::describe_found(n), expected), n.end);
}

template <class R, class T>
struct Field {
  std::string_view name;
  // A pointer to member, so one static field list serves every instance of the record.
  T R::*member;
};
template <class R, class T>
constexpr Field<R, T> field(std::string_view name, T R::*member) {
  return {name, member};
}

// Goes inside the struct and adds only static members and an alias. The order of the fields is the
// order of elements in the array form, so moving a field changes which arrays are accepted.
#define ZELT_RECORD(Name, ...)                              \
  using Self = Name;                                        \
  static constexpr std::string_view record_name = #Name;    \
  static auto record_fields() { return std::make_tuple(__VA_ARGS__); }
#define ZELT_FIELD(member) ::zelt::decode::field(#member, &Self::member)
// For a member whose JSON name differs from its C++ name.
#define ZELT_FIELD_AS(name, member) ::zelt::decode::field(name, &Self::member)

template <class T>
concept Record = requires { T::record_name; T::record_fields(); };

// Declared without a body: a type that has no specialization fails to compile instead of failing
// at run time.
template <class T>
struct Decoder;

template <class T>
T decode(const Node& n) {
  return Decoder<T>::decode(n);
}

// Whether a missing member of this type counts as absent rather than missing.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <>
struct Decoder<std::string> {
  static std::string decode(const Node& n) {
    if (!n.is_string()) invalid_type(n, "a string");
    return n.text;
  }
};

template <>
struct Decoder<bool> {
  static bool decode(const Node& n) {
    if (n.kind != Node::Kind::Bool) invalid_type(n, "a boolean");
    return n.boolean;
  }
};

// These names appear in error messages and in the type descriptions alike.
template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Decoder<T> {
  static T decode(const Node& n) {
    constexpr auto name = integer_name<T>();
    if (n.kind == Node::Kind::UInt) {
      // For u8 the limit is 255, so 300 gives "invalid value: integer `300`, expected u8".
      if (n.uint_value > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throw DecodeError(fmt::format("invalid value: integer `{}`, expected {}", n.uint_value, name), n.end);
      return static_cast<T>(n.uint_value);
    }
    if (n.kind == Node::Kind::Int) {
      // The code relies on Int nodes holding negative numbers and UInt nodes the others: unsigned
      // targets refuse any Int, and signed ones test only the lower bound. For i8, -128 passes and
      // -129 does not.
      if constexpr (std::is_unsigned_v<T>) {
        throw DecodeError(fmt::format("invalid value: integer `{}`, expected {}", n.int_value, name), n.end);
      } else {
        if (n.int_value < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
          throw DecodeError(fmt::format("invalid value: integer `{}`, expected {}", n.int_value, name), n.end);
        return static_cast<T>(n.int_value);
      }
    }
    // Floats end here too, so a Float node is refused even if its value is whole.
    invalid_type(n, name);
  }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Decoder<T> {
  static T decode(const Node& n) {
    switch (n.kind) {
      case Node::Kind::Float: return static_cast<T>(n.float_value);
      case Node::Kind::Int: return static_cast<T>(n.int_value);
      // Whole numbers are accepted as well; large ones may be rounded to the nearest value the
      // type can hold.
      case Node::Kind::UInt: return static_cast<T>(n.uint_value);
      default: invalid_type(n, std::is_same_v<T, float> ? "f32" : "f64");
    }
  }
};

template <class T>
struct Decoder<std::optional<T>> {
  static std::optional<T> decode(const Node& n) {
    // Only null becomes absent. Any other value must fit T, and the error then names T's
    // expectation.
    if (n.is_null()) return std::nullopt;
    return Decoder<T>::decode(n);
  }
};

template <class T>
struct Decoder<std::vector<T>> {
  static std::vector<T> decode(const Node& n) {
    if (!n.is_array()) invalid_type(n, "a sequence");
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      // A node with byte_items keeps its elements as bytes in text, so a byte vector is copied
      // without decoding each element.
      if (n.byte_items) return std::vector<T>(n.text.begin(), n.text.end());
    }
    std::vector<T> out;
    out.reserve(n.item_count());
    if (n.byte_items) {
      // For other element types the packed bytes are expanded into nodes first, because items is
      // not what holds them.
      for (const auto& item : n.elements()) out.push_back(Decoder<T>::decode(item));
      return out;
    }
    for (const auto& item : n.items) out.push_back(Decoder<T>::decode(item));
    return out;
  }
};

template <class T>
struct Decoder<std::map<std::string, T>> {
  static std::map<std::string, T> decode(const Node& n) {
    if (!n.is_object()) invalid_type(n, "a map");
    std::map<std::string, T> out;
    // A repeated key overwrites the earlier value, whereas a record refuses duplicates.
    for (const auto& [k, v] : n.members) out[k] = Decoder<T>::decode(v);
    return out;
  }
};

// Any JSON value, taken as it is.
template <>
struct Decoder<Json> {
  static Json decode(const Node& n) { return json::to_json(n); }
};
template <>
struct Decoder<Node> {
  static Node decode(const Node& n) { return n; }
};

// A value that must be one of the given names: "unknown variant `x`, expected
// one of `a`, `b`"; the answer is the name's index. A choice keeps its names
// in one array, which its `Describe` tells too.
std::size_t decode_variant(const Node& n, std::string_view enum_name, std::span<const std::string_view> names);

template <Record R>
struct Decoder<R> {
  static R decode(const Node& n) {
    auto fields = R::record_fields();
    constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;
    // Value-initialized, so optional members that do not occur stay absent. The record must be
    // default-constructible.
    R out{};
    if (n.is_object()) {
      // At least one element, since an array of length zero is not valid C++.
      bool seen[count > 0 ? count : 1] = {};
      for (const auto& [key, value] : n.members) {
        std::size_t index = field_index(fields, key);
        // Unknown members are skipped before their value is decoded, so neither their type nor
        // their repetition matters.
        if (index == count) continue;
        if (seen[index]) throw DecodeError(fmt::format("duplicate field `{}`", key), value.end);
        seen[index] = true;
        visit_field(fields, index, [&](const auto& f) {
          using T = std::remove_reference_t<decltype(out.*(f.member))>;
          out.*(f.member) = Decoder<T>::decode(value);
        });
      }
      std::size_t k = 0;
      std::apply(
          [&](const auto&... f) {
            (([&] {
               using T = std::remove_reference_t<decltype(out.*(f.member))>;
               // Runs in field order, so the first missing field in the list is the one reported.
               if (!seen[k] && !IsOptional<T>::value)
                 throw DecodeError(fmt::format("missing field `{}`", f.name), n.end);
               ++k;
             }()),
             ...);
          },
          fields);
      return out;
    }
    if (n.is_array()) {
      if (n.byte_items) {
        Node expanded = n;
        // Clearing the flag on the copy makes the recursive call take the plain path below; with
        // it set the recursion would not end.
        expanded.byte_items = false;
        expanded.text.clear();
        expanded.items = n.elements();
        return decode(expanded);
      }
      std::size_t k = 0;
      std::apply(
          [&](const auto&... f) {
            (([&] {
               // Optional fields need an element here too, null for absent. With the fields org_id
               // and limit, ["a"] fails at k = 1 with "invalid length 1, expected struct
               // HistoryArgs with 2 elements".
               if (k >= n.items.size())
                 throw DecodeError(fmt::format("invalid length {}, expected {}", n.items.size(),
                                               array_expectation()),
                                   n.end);
               using T = std::remove_reference_t<decltype(out.*(f.member))>;
               out.*(f.member) = Decoder<T>::decode(n.items[k]);
               ++k;
             }()),
             ...);
          },
          fields);
      // Tested after the fields are decoded, so a wrong type in an early element is reported
      // before a surplus one.
      if (n.items.size() > count)
        throw DecodeError(fmt::format("invalid length {}, expected fewer elements in array", n.items.size()),
                          n.end);
      return out;
    }
    invalid_type(n, fmt::format("struct {}", R::record_name));
  }

  static std::string array_expectation() {
    constexpr std::size_t count = std::tuple_size_v<decltype(R::record_fields())>;
    return fmt::format("struct {} with {} element{}", R::record_name, count, count == 1 ? "" : "s");
  }

 private:
  template <class Tuple>
  static std::size_t field_index(const Tuple& fields, std::string_view key) {
    // The tuple's size means "not found"; once a match replaces it, later fields leave it alone.
    std::size_t found = std::tuple_size_v<Tuple>;
    std::size_t k = 0;
    std::apply([&](const auto&... f) { ((found == std::tuple_size_v<Tuple> && f.name == key ? found = k : 0, ++k), ...); },
               fields);
    return found;
  }

  template <class Tuple, class F>
  static void visit_field(const Tuple& fields, std::size_t index, F&& f) {
    std::size_t k = 0;
    // Each field has its own type, so a run-time index cannot select one directly. The fold
    // compiles f for every field and calls it only where the counter equals index.
    std::apply([&](const auto&... field) { ((k++ == index ? f(field) : void()), ...); }, fields);
  }
};

// Reads a whole text strictly and decodes it; messages end " at line L column C",
// as the JSON reader's own do.
template <class T>
T decode_text(std::string_view text) {
  Node n = json::parse_strict(text);  // ParseError carries its own position
  try {
    return decode<T>(n);
  } catch (const DecodeError& e) {
    // Rethrown as ParseError, so bad syntax and ill-fitting values reach the caller as one
    // exception type.
    throw json::ParseError(e.what(), e.at());
  }
}

}  // namespace zelt::decode
