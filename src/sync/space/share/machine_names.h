#pragma once
// The names a machine goes by where free JSON names it: cases (their header's
// `equipment_key`) and expert statements (their metadata's). Names are folded
// to lower case for A to Z only, exactly as SQLite's own lower() folds the
// stored side, so that a name with a non-ASCII letter still matches when both
// sides spell it alike. Pure.
#include <string>
#include <string_view>
#include <vector>

namespace zelt::sync {

// The key folded, then each text element of the aliases array folded; other
// elements are skipped, and text that is not a JSON array gives the key alone.
std::vector<std::string> machine_names(std::string_view key, std::string_view aliases_json);

// Appends the names of `machine_names` that `names` does not hold yet.
void add_machine_names(std::vector<std::string>& names, std::string_view key, std::string_view aliases_json);

// The texts as a compact JSON array, for json_each. AppError Json when a text
// is not valid UTF-8.
std::string text_array_json(const std::vector<std::string>& texts);

}  // namespace zelt::sync
