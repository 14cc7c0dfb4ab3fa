#pragma once
// What every GitHub request of the team commands shares: the address under the
// hosts setting's API base, the two headers, one client per request, and the
// sentences of a request that got no answer or whose sign-in GitHub refused.
#include <string_view>

#include "core/error.h"
#include "core/http_client.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// "Accept: application/vnd.github+json" and "Authorization: Bearer {token}".
void add_github_headers(platform::HttpRequest& request, std::string_view token);

// "Needs your sign-in: GitHub no longer accepts the stored one."
AppError github_sign_in_refused_error();

// A request to the hosts setting's GitHub API base followed by `path` (with
// its query), carrying the GitHub headers. The token goes nowhere else.
platform::HttpRequest github_api_request(const Core& core, std::string_view method, std::string_view path,
                                         std::string_view token);

// Sends on a client built for this request (20 s, the app's user agent, a
// redirect followed only on the same origin). AppError "HTTP client: {}" when
// the client cannot be made, "Could not reach GitHub: {}" when no answer came.
platform::HttpResponse send_github_request(Core& core, platform::HttpRequest request);

}  // namespace zelt::git_sync
