#pragma once
// Reading GitHub's answer bodies: a list that must be a JSON array, an error
// body that may be anything, and the "message" of an error object.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::git_sync {

// The body of a list answer; AppError Other "GitHub answered unreadably: {}"
// with the reader's words when it is not a JSON array (an object included).
Json read_github_list(std::string_view body);

// The body as JSON; null when it cannot be read.
Json read_github_body(std::string_view body);

// The body as JSON; AppError Other "GitHub answered unreadably: {}" with the
// reader's words when it is not JSON.
Json read_github_json(std::string_view body);

// The member "message" of an object when it is a text; none otherwise.
std::optional<std::string> error_body_message(const Json& value);

// A JSON non-negative integer; none for a text, a negative or a fractional
// number, or a missing member.
std::optional<std::uint64_t> github_id(const Json& object, std::string_view name);

// Whether a list element's member "expired" is the JSON value true.
bool is_expired_invitation(const Json& element);

// The member as a text; none when it is missing or not a text.
std::optional<std::string> github_text(const Json& object, std::string_view name);

}  // namespace zelt::git_sync
