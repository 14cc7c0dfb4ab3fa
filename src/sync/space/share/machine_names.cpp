/*
 * Builds the folded names of a machine from its key and stored aliases, and turns lists of texts
 * into JSON.
 */
#include "sync/space/share/machine_names.h"

#include <algorithm>

#include "core/error.h"
#include "core/json.h"
#include "core/utf8_text.h"

namespace zelt::sync {

std::vector<std::string> machine_names(std::string_view key, std::string_view aliases_json) {
  std::vector<std::string> names{ascii_lower(key)};
  // With exceptions switched off, malformed text gives a discarded value, which is no array, so
  // the key alone remains.
  const auto aliases = Json::parse(aliases_json, nullptr, false);
  if (!aliases.is_array()) return names;
  for (const auto& alias : aliases)
    if (alias.is_string()) names.push_back(ascii_lower(alias.get_ref<const std::string&>()));
  return names;
}

void add_machine_names(std::vector<std::string>& names, std::string_view key, std::string_view aliases_json) {
  // Key "P1" with aliases ["p1","Pump"] adds "p1" once, then "pump".
  for (auto& name : machine_names(key, aliases_json))
    if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
}

std::string text_array_json(const std::vector<std::string>& texts) {
  try {
    return Json(texts).dump();
  } catch (const Json::exception& e) {
    throw AppError::json(e.what());
  }
}

}  // namespace zelt::sync
