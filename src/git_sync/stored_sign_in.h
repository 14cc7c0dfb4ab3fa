#pragma once
// What a sign-in entry of the keychain holds, and its two stored forms: the
// bare token, or a compact JSON object when there is anything to renew it with.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::git_sync {

struct StoredSignIn {
  std::string token;
  std::optional<std::string> refresh_token;
  // RFC 3339 UTC: when `token` stops working.
  std::optional<std::string> expires_at;
  // RFC 3339 UTC: when `refresh_token` stops working.
  std::optional<std::string> refresh_expires_at;
  // The OAuth client the sign-in was made with; only together with `refresh_token`.
  std::optional<std::string> client_id;

  bool operator==(const StoredSignIn&) const = default;
};

// The bare token when the sign-in has neither `refresh_token` nor `expires_at`;
// otherwise {"token":…,"refresh_token":…,"expires_at":…,"refresh_expires_at":…,
// "client_id":…} without white space, absent members left out.
std::string stored_sign_in_text(const StoredSignIn& sign_in);

// A secret beginning with "{" is a JSON object (members in any order, unknown
// ones ignored, `token` required and not empty, the others texts or null); it
// reads as none when it is not. Any other secret, the empty one included, is a
// bare token, kept exactly.
std::optional<StoredSignIn> parse_stored_sign_in(std::string_view secret);

}  // namespace zelt::git_sync
