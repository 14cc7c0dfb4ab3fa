#pragma once
// The other names of a knowledge node: the JSON list in its `aliases` column,
// and the rule that adds a merged node's names without repeating one.
#include <string>
#include <string_view>
#include <vector>

namespace zelt::ai {

// The column's text as a list of texts; anything but a JSON array of texts
// (invalid JSON, another type, a non-text element) gives the empty list.
std::vector<std::string> parse_alias_list(std::string_view text);

// Appends the candidate trimmed of Unicode white space, unless it is empty or
// equals the (untrimmed) title or a listed alias ignoring ASCII case only.
void push_alias(std::string_view canonical_title, std::vector<std::string>& aliases, std::string_view candidate);

// The list as a compact JSON array.
std::string alias_list_json(const std::vector<std::string>& aliases);

}  // namespace zelt::ai
