#pragma once
// Removes what could be a secret from a text that leaves the computer (the
// diagnostics archive): the user and password of every address, and words
// that look like tokens.
#include <string>
#include <string_view>

namespace zelt {

inline constexpr std::string_view kRedacted = "[redacted]";

// "https://user:token@host/x" becomes "https://host/x"; a GitHub or GitLab
// token, or a long run of Base64 or hex, becomes "[redacted]".
std::string redact_secrets(std::string_view text);

}  // namespace zelt
