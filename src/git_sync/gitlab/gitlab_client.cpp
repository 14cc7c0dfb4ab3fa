/*
 * Makes the client and the requests for GitLab's REST API, and words what goes wrong with them. A
 * caller builds one client, sends it requests from gitlab_api_request, and passes a transport
 * failure to gitlab_unreachable_error. Server text meant for the user goes through hide_token
 * first.
 */
#include "git_sync/gitlab/gitlab_client.h"

#include <fmt/format.h>

#include "git_sync/hosts.h"
#include "git_sync/gitlab/gitlab_address.h"

namespace zelt::git_sync {

git_sync::SyncHttpClient build_gitlab_client(Core& core) {
  git_sync::HttpClientBuilder builder;
  builder.settings.timeout = std::chrono::seconds(20);
  // A redirect therefore comes back to the caller as an ordinary 3xx answer, which the caller has
  // to judge itself.
  builder.settings.redirects = platform::Redirects::None;
  git_sync::set_app_user_agent(builder);
  return builder.build(core);
}

void add_gitlab_headers(platform::HttpRequest& request, std::string_view token) {
  request.headers.emplace_back("PRIVATE-TOKEN", std::string(token));
  request.headers.emplace_back("Accept", "application/json");
}

platform::HttpRequest gitlab_api_request(std::string_view method, std::string_view base, std::string_view path,
                                         std::string_view token) {
  // Bases come from normalize_gitlab_address or derive_gitlab_base_url, both
  // https only; this keeps a token off plain http whatever a caller passes.
  if (!base.starts_with("https://"))
    throw AppError::other(
        "Zelt signs in to GitLab over https only: a token sent over http could be read by anyone on the network.");
  platform::HttpRequest request;
  request.method = std::string(method);
  request.url = git_sync::join_url(git_sync::join_url(base, "api/v4"), path);
  add_gitlab_headers(request, token);
  return request;
}

AppError gitlab_unreachable_error(std::string_view base, const platform::HttpError& error) {
  return AppError::other(fmt::format("Could not reach {}: {}", gitlab_short_name(base), error.what()));
}

std::string hide_token(std::string text, std::string_view token) {
  // An empty token would be found at every position, and since each replacement lengthens the
  // text, the loop below would never end.
  if (token.empty()) return text;
  static constexpr std::string_view kHidden = "\u2026";
  // The search goes on behind the inserted mark, so replaced text is not scanned again: with the
  // token "abc", "abc, abc" becomes "…, …".
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + kHidden.size()))
    text.replace(at, token.size(), kHidden);
  return text;
}

}  // namespace zelt::git_sync
