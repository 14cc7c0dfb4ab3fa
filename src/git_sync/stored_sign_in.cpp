/*
 * Turns a sign-in into the text of a keychain entry and back. The writer chooses between a bare
 * token and a JSON object, and the reader tells them apart by the first character alone.
 */
#include "git_sync/stored_sign_in.h"

#include <array>

#include "core/json.h"
#include "core/json_node.h"

namespace zelt::git_sync {

std::string stored_sign_in_text(const StoredSignIn& sign_in) {
  // A sign-in that has only refresh_expires_at or client_id beside its token also leaves here, and
  // those two values are not stored.
  if (!sign_in.refresh_token && !sign_in.expires_at) return sign_in.token;
  Json out = Json::object();
  out["token"] = sign_in.token;
  if (sign_in.refresh_token) out["refresh_token"] = *sign_in.refresh_token;
  if (sign_in.expires_at) out["expires_at"] = *sign_in.expires_at;
  if (sign_in.refresh_expires_at) out["refresh_expires_at"] = *sign_in.refresh_expires_at;
  if (sign_in.client_id) out["client_id"] = *sign_in.client_id;
  return dump_compact(out);
}

std::optional<StoredSignIn> parse_stored_sign_in(std::string_view secret) {
  // An empty secret gives a sign-in with an empty token, while the JSON form below refuses one.
  if (!secret.starts_with('{')) return StoredSignIn{std::string(secret)};
  json::Node root;
  try {
    root = json::parse_strict(secret);
  } catch (const json::ParseError&) {
    return std::nullopt;
  }
  if (!root.is_object()) return std::nullopt;
  StoredSignIn out;
  std::optional<std::string> token;
  // The token goes through an optional of its own because the struct's field is a plain string.
  const std::array<std::pair<std::string_view, std::optional<std::string>*>, 5> fields = {{
      {"token", &token},
      {"refresh_token", &out.refresh_token},
      {"expires_at", &out.expires_at},
      {"refresh_expires_at", &out.refresh_expires_at},
      {"client_id", &out.client_id},
  }};
  std::array<bool, 5> seen{};
  for (const auto& [name, value] : root.members) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (name != fields[i].first) continue;
      // A member given twice, or of another type, makes the entry unreadable.
      if (seen[i]) return std::nullopt;
      // Set before the type is looked at, so a null counts as given: client_id as null and then as
      // "a" is refused.
      seen[i] = true;
      if (value.is_string()) *fields[i].second = value.text;
      else if (!value.is_null()) return std::nullopt;
    }
  }
  if (!token || token->empty()) return std::nullopt;
  out.token = std::move(*token);
  return out;
}

}  // namespace zelt::git_sync
