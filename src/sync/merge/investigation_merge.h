#pragma once
// The merge of two edited versions of an investigation's working document:
// list columns merged entry by entry against the base, hypotheses both sides
// numbered alike renumbered, references to hypotheses re-pointed, and the
// leading hypothesis taken from the top of the merged chain. Pure.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::sync {

// The columns this merge settled, with their new values: compact JSON texts for
// the list and section columns, plain values for `hypothesis` and `confidence`.
// Columns it leaves out go through the ordinary field merge. `base` may be an
// empty object when no common version is known.
std::map<std::string, Json> merge_investigation(const Json& base, const Json& local, const Json& incoming,
                                                bool incoming_wins);

// The number of a hypothesis id "H<digits>" (or "H+<digits>"); 0 for any other
// text and for a number beyond 64 bits.
std::uint64_t hypothesis_number(std::string_view id);

}  // namespace zelt::sync
