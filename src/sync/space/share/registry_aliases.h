#pragma once
// The `aliases` of two registry rows of one machine joined into one list when
// one row merges into the other. Pure.
#include <string>
#include <string_view>

namespace zelt::sync {

// The kept row's array, followed by each element of the merging row's array
// that is not equal (as stored data: json_equal_strict) to one already there.
// Text that is not a JSON array counts as []. A compact JSON array.
std::string merge_registry_aliases(std::string_view kept_json, std::string_view merging_json);

}  // namespace zelt::sync
