/*
 * Asks a repository's host whether the repository is private and turns the reply into a verdict
 * with a sentence for the user. The remote is split into host and path, and its host kind then
 * decides the URL, the token header, the redirect rule and the reader of the answer. Failures to
 * build the client, send the request or parse the reply become an Unknown verdict, as does a
 * status outside 200 to 299.
 */
#include "git_sync/connect/repository_visibility.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/json.h"
#include "core/utf8_text.h"
#include "git_sync/hosts.h"
#include "git_sync/remotes.h"
#include "git_sync/sync_http_client.h"

namespace zelt::git_sync {

namespace {

using Verdict = VisibilityAnswer::Verdict;

VisibilityAnswer unknown(std::string sentence) { return {Verdict::Unknown, std::move(sentence)}; }

// GitLab takes the project path as a single URL segment, so "group/sub/app" has to be sent as
// "group%2Fsub%2Fapp". Other characters are copied unchanged.
std::string encode_slashes(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '/') out += "%2F";
    else out += c;
  }
  return out;
}

VisibilityAnswer read_github_answer(const Json& body) {
  const auto it = body.is_object() ? body.find("private") : body.end();
  // Only a real boolean counts; a missing member or a text such as "true" leaves the verdict
  // unknown.
  if (it != body.end() && it->is_boolean()) {
    if (it->get<bool>()) return {Verdict::Private, "GitHub confirms the repository is private."};
    return {Verdict::Public, "This GitHub repository is public. Make it private, then connect."};
  }
  return unknown("GitHub did not say whether the repository is private.");
}

VisibilityAnswer read_gitlab_answer(const Json& body) {
  const auto it = body.is_object() ? body.find("visibility") : body.end();
  if (it != body.end() && it->is_string()) {
    const auto& visibility = it->get_ref<const std::string&>();
    if (visibility == "public")
      return {Verdict::Public, "This GitLab repository is public. Make it private, then connect."};
    // "internal" projects are visible to signed-in users of the GitLab server, so the sentence
    // says "not public" and does not claim more. Any other value falls through to unknown.
    if (visibility == "internal" || visibility == "private")
      return {Verdict::Private, "GitLab confirms the repository is not public."};
  }
  return unknown("The host did not say whether the repository is private.");
}

}  // namespace

VisibilityAnswer check_repository_visibility(Core& core, std::string_view remote,
                                             const std::optional<std::string>& token) {
  const auto parts = split_repository_url(remote);
  if (!parts) return unknown("Could not read an owner and repository name from the URL.");
  const auto& [host, path] = *parts;
  const auto& hosts = core.config().hosts;
  const bool on_github = classify_host_kind(remote, hosts) == "github";
  // A view into the caller's token, not a copy, so the token has to outlive its use here. Blank
  // text trims to an empty view, and no token header is sent.
  const std::string_view secret = token ? trim_white_space(*token) : std::string_view{};

  HttpClientBuilder builder;
  set_app_user_agent(builder);
  builder.settings.timeout = kVisibilityTimeLimit;
  // The token header is then not carried on to another address. A 3xx reply comes back as it is
  // and ends as unknown through the status check.
  if (!on_github) builder.settings.redirects = platform::Redirects::None;
  // Held in an optional so that building can fail inside the try while the client stays usable
  // after it.
  std::optional<SyncHttpClient> client;
  try {
    client.emplace(builder.build(core));
  } catch (const AppError& e) {
    return unknown(fmt::format("Could not check the repository's visibility: {}", e.display()));
  }

  platform::HttpRequest request;
  request.headers.emplace_back("Accept", "application/json");
  if (on_github) {
    request.url = join_url(hosts.github_api, "repos/" + path);
    if (!secret.empty()) request.headers.emplace_back("Authorization", fmt::format("Bearer {}", secret));
  } else {
    request.url = fmt::format("https://{}/api/v4/projects/{}", host, encode_slashes(path));
    if (!secret.empty()) request.headers.emplace_back("PRIVATE-TOKEN", std::string(secret));
  }

  platform::HttpResponse response;
  try {
    response = client->send(std::move(request));
  } catch (const platform::HttpError& e) {
    return unknown(fmt::format("Could not confirm the repository's visibility ({}). Make sure it is private.",
                               e.what()));
  }
  // Checked before parsing, so an error page is reported by its status and not as an unreadable
  // answer. A private repository asked about without a token typically ends here with a 404.
  if (response.status < 200 || response.status > 299)
    return unknown(fmt::format(
        "The host did not confirm the repository's visibility (HTTP {}). Make sure it is private.", response.status));
  Json body;
  try {
    body = Json::parse(response.body);
  } catch (const std::exception&) {
    return unknown("The host's answer was unreadable. Make sure the repository is private.");
  }
  return on_github ? read_github_answer(body) : read_gitlab_answer(body);
}

}  // namespace zelt::git_sync
