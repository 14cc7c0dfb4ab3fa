/*
 * Joins two stored alias lists into one, keeping the first list's order and appending only aliases
 * it lacks.
 */
#include "sync/space/share/registry_aliases.h"

#include <algorithm>

#include "core/json.h"

namespace zelt::sync {

namespace {

Json array_or_empty(std::string_view text) {
  auto value = Json::parse(text, nullptr, false);
  return value.is_array() ? value : Json::array();
}

}  // namespace

std::string merge_registry_aliases(std::string_view kept_json, std::string_view merging_json) {
  Json merged = array_or_empty(kept_json);
  for (auto& alias : array_or_empty(merging_json)) {
    // Compares with the growing list, so a repeat inside the merging array is dropped too: ["a"]
    // with ["b","b"] gives ["a","b"].
    const bool known = std::ranges::any_of(merged, [&](const Json& there) { return json_equal_strict(there, alias); });
    if (!known) merged.push_back(std::move(alias));
  }
  return dump_compact(merged);
}

}  // namespace zelt::sync
