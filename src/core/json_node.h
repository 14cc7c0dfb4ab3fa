#pragma once
// A strict JSON reader whose tree keeps what a plain DOM loses: members given
// twice, and whether a number was written as an integer or with a fraction.
// Payloads from the page and files from other computers are read with it, so
// that records can refuse duplicates and keep integers apart from floats.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace zelt::json {

struct Position {
  int line = 1;
  int column = 0;
};

class Node {
 public:
  enum class Kind { Null, Bool, Int, UInt, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  // An array of integers 0 to 255 written without white space ("[1,2,255]", as
  // the page sends file contents) keeps its elements as bytes in `text`, one
  // byte per element, and `items` stays empty: a node per byte would cost over
  // a hundred times the file. Read arrays through item_count and elements.
  bool byte_items = false;
  std::int64_t int_value = 0;     // Kind::Int (negative integers)
  std::uint64_t uint_value = 0;   // Kind::UInt (non-negative integers)
  double float_value = 0;         // Kind::Float
  std::string text;               // Kind::String, or the elements of byte_items
  std::vector<Node> items;        // Kind::Array
  std::vector<std::pair<std::string, Node>> members;  // Kind::Object, duplicates kept
  Position end;                   // where the value ended in its text

  bool is_null() const { return kind == Kind::Null; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  bool is_integer() const { return kind == Kind::Int || kind == Kind::UInt; }
  bool is_number() const { return is_integer() || kind == Kind::Float; }

  // The first member of that name, or null.
  const Node* find(std::string_view name) const;
  // The number of elements of an array.
  std::size_t item_count() const { return byte_items ? text.size() : items.size(); }
  // The elements of an array as nodes; those of byte_items are made here, each
  // with the position where it ended in its text.
  std::vector<Node> elements() const;
};

class ParseError : public std::runtime_error {
 public:
  ParseError(std::string message, Position at);
  // The message without " at line L column C".
  const std::string& reason() const { return reason_; }
  Position at() const { return at_; }

 private:
  std::string reason_;
  Position at_;
};

// Reads one JSON value; nothing but white space may follow it.
Node parse_strict(std::string_view text);

// The value as a plain JSON value; of duplicated members the last one wins.
Json to_json(const Node& node);
// A plain JSON value as a tree (no duplicates, so always faithful).
Node from_json(const Json& value);

// How a decoding message names a value: null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc", sequence, map.
std::string describe_found(const Node& node);

}  // namespace zelt::json
