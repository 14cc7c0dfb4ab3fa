#pragma once
// The HTTP side of every GitLab request: one client per command or check (20
// seconds per request, the app's user agent, no redirect followed, so that a
// token never travels to a server it was not kept for), the request headers,
// and the sentence of a server that could not be reached.
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/http_client.h"
#include "git_sync/sync_http_client.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr std::string_view kTeamGitlabLogTarget = "zelt_desktop_lib::commands::team_gitlab";

// Throws AppError Other "HTTP client: {}" when the client cannot be made.
git_sync::SyncHttpClient build_gitlab_client(Core& core);

// "PRIVATE-TOKEN" with the token, "Accept" with "application/json".
void add_gitlab_headers(platform::HttpRequest& request, std::string_view token);

// A request of the REST API v4 under the server base ("{base}/api/v4/{path}",
// `path` with its query), with the GitLab headers. The base must be https:
// anything else is refused (AppError Other) before a request exists.
platform::HttpRequest gitlab_api_request(std::string_view method, std::string_view base, std::string_view path,
                                         std::string_view token);

// AppError Other "Could not reach {}: {}" (the server's short form, the
// transport's own words).
AppError gitlab_unreachable_error(std::string_view base, const platform::HttpError& error);

// The text with every occurrence of the token replaced by "…": for server
// messages that go into a sentence.
std::string hide_token(std::string text, std::string_view token);

}  // namespace zelt::git_sync
