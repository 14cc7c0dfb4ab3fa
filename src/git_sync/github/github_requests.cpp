/*
 * Builds the requests to the GitHub API and sends them. github_api_request joins the configured
 * base with a path and adds the headers; send_github_request then takes the request over, sends it
 * on a client of its own and turns a transport failure into an AppError. An HTTP error status is
 * not tested here, so the caller reads it from the response.
 */
#include "git_sync/github/github_requests.h"

#include <fmt/format.h>

#include "core/core.h"
#include "git_sync/hosts.h"
#include "git_sync/sync_http_client.h"

namespace zelt::git_sync {

void add_github_headers(platform::HttpRequest& request, std::string_view token) {
  request.headers.emplace_back("Accept", "application/vnd.github+json");
  request.headers.emplace_back("Authorization", fmt::format("Bearer {}", token));
}

AppError github_sign_in_refused_error() {
  return AppError::other("Needs your sign-in: GitHub no longer accepts the stored one.");
}

platform::HttpRequest github_api_request(const Core& core, std::string_view method, std::string_view path,
                                         std::string_view token) {
  platform::HttpRequest request;
  request.method = std::string(method);
  request.url = git_sync::join_url(core.config().hosts.github_api, path);
  add_github_headers(request, token);
  return request;
}

platform::HttpResponse send_github_request(Core& core, platform::HttpRequest request) {
  // Built outside the try: an error from making the client passes through unchanged instead of
  // being reported as GitHub being unreachable.
  const git_sync::SyncHttpClient client = git_sync::build_http_client(core);
  try {
    return client.send(std::move(request));
  } catch (const platform::HttpError& e) {
    throw AppError::other(fmt::format("Could not reach GitHub: {}", e.what()));
  }
}

}  // namespace zelt::git_sync
