#pragma once
// GitLab's error bodies: {"message": text or {field: text or [texts]}} or
// {"error": text}, read into the one sentence-part that messages show.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::git_sync {

// "message" as a text; a "message" object as "key value" entries in ascending
// byte order of the keys joined by "; " (a list value as its texts joined by
// ", ", any other value as compact JSON); else "error" as a text; else
// "unknown error".
std::string gitlab_error_message(const Json& body);

// Whether the body says the token lacks a scope: "error" is exactly
// "insufficient_scope", or the message contains that word.
bool is_insufficient_scope(const Json& body);

// The body of an answer as JSON; none when it is not JSON.
std::optional<Json> read_gitlab_body(std::string_view text);

}  // namespace zelt::git_sync
