#pragma once
// JSON values of the whole program. Objects keep their members in insertion order,
// so answers and files come out in the member order their shape fixes; where an
// order by name is wanted, `sort_keys` makes it.
#include <nlohmann/json.hpp>
#include <string>

namespace zelt {

using Json = nlohmann::ordered_json;

// Compact text ("{"a":1}"); invalid UTF-8 in strings is replaced by U+FFFD; a
// binary value is written as the array of its bytes' decimal values.
// Strings escape only the quotation mark, the backslash and control characters;
// floats are written as json_float_text.
std::string dump_compact(const Json& value);
// As dump_compact, with every character outside ASCII written as \uXXXX (a
// surrogate pair above U+FFFF): the same value, in the one-byte strings a
// script engine keeps without widening them.
std::string dump_ascii(const Json& value);
// Two-blank indentation, ": " after a name, no final newline; otherwise as
// dump_compact.
std::string dump_pretty(const Json& value);

// A float in the shortest form that reads back as the same double, always with
// a decimal point or an exponent (1.0, 0.1, 1e-05, 1.5e+300); null when it is
// not finite.
std::string json_float_text(double value);

// A copy whose objects (at every depth) have their members in ascending byte order.
Json sort_keys(const Json& value);

// Equality as stored data needs it: an integer never equals a float, integers
// compare by value whatever their signedness, objects compare member by member
// regardless of order.
bool json_equal_strict(const Json& a, const Json& b);

}  // namespace zelt
