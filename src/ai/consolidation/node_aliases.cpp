/*
 * Reads a node's alias list from JSON text, adds names to it without repeats, and writes it back
 * as JSON.
 */
#include "ai/consolidation/node_aliases.h"

#include "core/json.h"
#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

}  // namespace

std::vector<std::string> parse_alias_list(std::string_view text) {
  // With exceptions turned off, invalid text gives a discarded value, which fails the array test
  // below.
  const Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<std::string> out;
  out.reserve(parsed.size());
  for (const auto& element : parsed) {
    // One element of another type discards the whole list, including the texts already read.
    if (!element.is_string()) return {};
    out.push_back(element.get<std::string>());
  }
  return out;
}

void push_alias(std::string_view canonical_title, std::vector<std::string>& aliases, std::string_view candidate) {
  const std::string_view trimmed = trim_white_space(candidate);
  if (trimmed.empty() || equal_ignoring_ascii_case(trimmed, canonical_title)) return;
  // Compares with aliases added earlier in the same merge too.
  for (const auto& alias : aliases)
    if (equal_ignoring_ascii_case(trimmed, alias)) return;
  aliases.emplace_back(trimmed);
}

std::string alias_list_json(const std::vector<std::string>& aliases) {
  Json list = Json::array();
  for (const auto& alias : aliases) list.push_back(alias);
  return dump_compact(list);
}

}  // namespace zelt::ai
