#pragma once
// Signing in to GitHub without a typed token (the OAuth device flow): the
// front end starts the flow, shows the user code and the address where the
// user confirms it, and polls until GitHub answers. The OAuth client id comes
// with every call; the program holds none and uses no client secret. A
// successful poll leaves the sign-in pending (pending_sign_in.h); nothing
// reaches the keychain here. Each call blocks for its requests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct GithubStartResult {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  std::uint64_t interval = 5;    // seconds between polls, at least 5
  std::uint64_t expires_in = 900;  // seconds the device code stays valid
  Json to_json() const;
};

struct GithubPollResult {
  std::string status;  // "ok", "pending", "slow_down", "expired", "denied" or "error"
  std::optional<std::string> login;
  std::string message;
  Json to_json() const;
};

// POSTs the client id and the scope "repo" to the GitHub web address's
// "login/device/code". AppError Other: "GitHub sign-in is not configured in
// this build" for a blank client id (nothing is sent), "HTTP client: {}",
// "Could not reach GitHub: {}", "GitHub refused the sign-in request (HTTP
// {})", "GitHub answered unreadably: {}", "GitHub did not start the sign-in:
// {}".
GithubStartResult start_github_sign_in(Core& core, std::string_view client_id);

// One poll of the token endpoint with the device grant. Every outcome GitHub
// reports is an answer; a token is looked up as an account ("/user") and then
// becomes the pending sign-in. AppError Other: "HTTP client: {}", "Could not
// reach GitHub: {}", "Could not read the GitHub account: {}", "GitHub answered
// unreadably: {}", "GitHub did not return the account name"; the pending
// sign-in is then left as it was.
GithubPollResult poll_github_sign_in(Core& core, std::string_view client_id, std::string_view device_code);

// The answer of a token answer without a token, by its `error` (RFC 8628's
// codes) and `error_description`.
GithubPollResult device_flow_outcome(const Json& body);

}  // namespace zelt::git_sync
