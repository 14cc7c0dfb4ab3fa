#pragma once
// Reading one member of a row or entry object.
#include <string>

#include "core/json.h"

namespace zelt::sync {

// The member's text when the value is an object holding it as a JSON string;
// the empty text otherwise (absent, null, a number, …).
inline std::string json_text_or_empty(const Json& value, const std::string& name) {
  if (!value.is_object()) return {};
  auto it = value.find(name);
  return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The member's value, or null when absent.
inline const Json* find_member(const Json& value, const std::string& name) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(name);
  return it == value.end() ? nullptr : &*it;
}

// Plain JSON equality of two members, where an absent member equals only another
// absent one.
inline bool same_member(const Json* a, const Json* b) {
  if (!a || !b) return !a && !b;
  return json_equal_strict(*a, *b);
}

}  // namespace zelt::sync
