#pragma once
// Why the model server refused a request, as far as its answer tells: tools
// it cannot use, a request too large for its context window, a key it does
// not take, or a model the key may not use. The front end retries, shortens
// or words its sentence by it.
#include <string_view>

#include "core/json.h"

namespace zelt::ai {

// The most of a refusal's body that is read.
inline constexpr std::size_t kRefusalTextLimit = 16384;

// "no_tools", "context_full", "key_refused", "no_access" or null for an
// answer with `status` whose body reads as `text` (already cut to
// kRefusalTextLimit). Only 4xx and 5xx answers have a cause; a context
// complaint counts only below 500, where it is about the request; the key's
// causes only for 401 and 403 whose answer names them (no_access only for 403).
Json refusal_cause(long status, std::string_view text);

}  // namespace zelt::ai
