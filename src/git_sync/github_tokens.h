#pragma once
// GitHub's token endpoint as the renewal and the device-flow sign-in use it:
// the refresh-token request, the reading of a token answer into a sign-in, and
// expiry times.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"
#include "core/time.h"
#include "git_sync/stored_sign_in.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// "{current time + seconds}" as RFC 3339 UTC with whole seconds and "Z"
// ("2026-01-02T08:00:00Z"); none when the sum is past the year 9999 (a value
// no time arithmetic should stop the program for).
std::optional<std::string> compute_expiry_time(SystemTime now, std::uint64_t seconds);

// An error code of a token answer: GitHub's own `error`, or "no_access_token".
struct TokenRefusal {
  std::string code;
};

// A sign-in from a token answer: a non-empty string `access_token` is the
// token; a non-empty `refresh_token` is kept, with the client id; `expires_in`
// and `refresh_token_expires_in` give expiry times when they are non-negative
// integers that time arithmetic can add. Without an access token, the answer's
// string `error` (even empty) or "no_access_token".
std::variant<StoredSignIn, TokenRefusal> parse_github_token_response(const Json& answer, std::string_view client_id,
                                                                     SystemTime now);

// What the token endpoint said: its JSON answer whatever the HTTP status, or
// the sentence of why there is none.
struct TokenEndpointReply {
  std::optional<Json> answer;
  std::string failure;
};

// POSTs the refresh-token grant (client_id, grant_type, refresh_token as a
// form, "Accept: application/json") to GITHUB_WEB_ADDRESS +
// "login/oauth/access_token" and reads the body as JSON. Failures: the "HTTP
// client: {}" text, "Could not reach GitHub: {}" with the client's message,
// "GitHub answered unreadably: {}" with the reader's. Blocks the calling
// (worker) thread for at most the client's time limit.
TokenEndpointReply request_github_token_refresh(Core& core, std::string_view client_id,
                                                std::string_view refresh_token);

}  // namespace zelt::git_sync
