/*
 * Asks a remote's host which account a token belongs to and reduces the answer to confirmed,
 * rejected or unclear. The address is worked out first from the remote and the hosts setting; only
 * then is one request sent with the token as bearer.
 */
#include "git_sync/space_sync/host_login.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "core/core.h"
#include "core/json_node.h"
#include "git_sync/hosts.h"
#include "git_sync/remotes.h"
#include "git_sync/sync_http_client.h"

namespace zelt::git_sync {

namespace {

constexpr std::chrono::milliseconds kLookupLimit{10'000};

std::optional<std::string> login_address(const HostsConfig& hosts, std::string_view remote,
                                         std::string_view host_kind) {
  const auto host = https_host(remote);
  if (!host) return std::nullopt;
  if (*host == github_web_host(hosts)) return join_url(hosts.github_api, "/user");
  // The kind "gitlab" admits a server on any host, while the configured GitLab host is recognized
  // without it.
  if (host_kind == "gitlab" || *host == https_host(hosts.gitlab)) return fmt::format("https://{}/api/v4/user", *host);
  return std::nullopt;
}

// A success status alone proves little, since a web page can answer 200 too; the body has to be a
// JSON object with a text "login" or "username".
bool names_an_account(std::string_view body) {
  Json answer;
  try {
    answer = json::to_json(json::parse_strict(body));
  } catch (const std::exception&) {
    return false;
  }
  if (!answer.is_object()) return false;
  for (const char* name : {"login", "username"})
    if (auto it = answer.find(name); it != answer.end() && it->is_string()) return true;
  return false;
}

}  // namespace

HostLoginCheck lookup_host_login(Core& core, std::string_view remote, std::string_view host_kind,
                                 std::string_view token) {
  const auto address = login_address(core.config().hosts, remote, host_kind);
  // For a host with no known lookup the token is not sent at all.
  if (!address) return HostLoginCheck::Rejected;
  try {
    HttpClientBuilder builder;
    builder.settings.timeout = kLookupLimit;
    set_app_user_agent(builder);
    const SyncHttpClient client = builder.build(core);
    platform::HttpRequest request;
    request.url = *address;
    request.headers.emplace_back("Authorization", fmt::format("Bearer {}", token));
    const platform::HttpResponse response = client.send(std::move(request));
    // Only 401 counts as a refusal; a 403, a 500 or a body without an account stays unclear.
    if (response.status == 401) return HostLoginCheck::Rejected;
    if (response.status >= 200 && response.status <= 299 && names_an_account(response.body))
      return HostLoginCheck::Confirmed;
  } catch (const std::exception&) {
    // No answer at all is as unclear as a strange one.
  }
  return HostLoginCheck::Unclear;
}

}  // namespace zelt::git_sync
