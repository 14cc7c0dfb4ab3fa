#pragma once
// Reading the members of a tokenizer description: missing or null members take
// their defaults, a member of the wrong type refuses the file.
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/tokenizer/tokenizer_error.h"

namespace zelt::ai {

template <class T>
T field_or(const nlohmann::json& object, std::string_view name, T fallback) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return fallback;
  try {
    return it->get<T>();
  } catch (const nlohmann::json::exception&) {
    throw TokenizerError(fmt::format("member `{}` has the wrong type: {}", name, it->dump()));
  }
}

// The member "type", which every component carries.
inline std::string component_type(const nlohmann::json& object, std::string_view kind) {
  if (!object.is_object()) throw TokenizerError(fmt::format("the {} is not an object", kind));
  const auto it = object.find("type");
  if (it == object.end() || !it->is_string()) throw TokenizerError(fmt::format("the {} has no type", kind));
  return it->get<std::string>();
}

inline const nlohmann::json& member_array(const nlohmann::json& object, std::string_view name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_array()) throw TokenizerError(fmt::format("member `{}` must be a list", name));
  return *it;
}

}  // namespace zelt::ai
