#pragma once
// Why the model server refused a request, as far as its answer tells: tools
// it cannot use, or a request too large for its context window. The front
// end retries or shortens by it.
#include <string_view>

#include "core/json.h"

namespace zelt::ai {

// The most of a refusal's body that is read.
inline constexpr std::size_t kRefusalTextLimit = 16384;

// "no_tools", "context_full" or null for an answer with `status` whose body
// reads as `text` (already cut to kRefusalTextLimit). Only 4xx and 5xx
// answers have a cause; a context complaint counts only below 500, where it
// is about the request.
Json refusal_cause(long status, std::string_view text);

}  // namespace zelt::ai
