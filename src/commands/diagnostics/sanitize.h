#pragma once
// What of a stored report may leave the computer in a support archive: status
// words, counts and numbers. Free texts (paths, names, messages) are dropped.
#include "core/json.h"

namespace zelt {

// Null, booleans and numbers stay; a string becomes null; an array becomes its
// length; an object is sanitized member by member (members in ascending name order).
Json sanitize_diagnostic_json(const Json& value);

}  // namespace zelt
