#pragma once
// One GET to a team's host with the token the host expects, read into a page:
// its status, its body as JSON and the next page GitLab announces. The status
// is judged by the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"
#include "git_sync/sync_http_client.h"
#include "git_sync/host/host_failure.h"
#include "git_sync/host/host_target.h"

namespace zelt::git_sync {

struct HostPage {
  Json body;  // null when the body is not JSON
  std::uint16_t status = 0;
  // "x-next-page" when present, not empty and only tab and visible ASCII.
  std::optional<std::string> next_page;
};

// GitLab: "PRIVATE-TOKEN" and "Accept: application/json"; GitHub:
// "Authorization: Bearer" and "Accept: application/vnd.github+json". The
// token's header keeps any redirect on the same origin (the client's rule).
// Unreachable when no answer came.
std::variant<HostPage, HostCheckFailure> host_get(const git_sync::SyncHttpClient& client, const HostTarget& target,
                                                  const std::string& url, std::string_view token);

// The member of an object body, or null when the body is no object or lacks it.
const Json* body_member(const Json& body, std::string_view name);
// The member as a text; empty when it is missing or not a text.
std::string body_text(const Json& body, std::string_view name);
// A JSON non-negative integer; none for a text, a negative or a fractional
// number, or a missing value (null pointer).
std::optional<std::uint64_t> body_non_negative_integer(const Json* value);

}  // namespace zelt::git_sync
