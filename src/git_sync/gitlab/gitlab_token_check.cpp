/*
 * Checks a token in two steps: the user lookup proves that the server knows it and gives the user
 * name, then the token's own record gives its scopes. Every problem with the first answer ends the
 * check with a result that names it, while a problem with the second only means that the scopes
 * are unknown. The result carries a kind and a text, which describe_gitlab_token_problem turns
 * into the sentence to show.
 */
#include "git_sync/gitlab/gitlab_token_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/gitlab/gitlab_address.h"
#include "git_sync/gitlab/gitlab_client.h"
#include "git_sync/gitlab/gitlab_errors.h"

namespace zelt::git_sync {

namespace {

bool succeeded(long status) { return status >= 200 && status <= 299; }

// The scopes the server tells for the token; none when it does not say.
std::optional<std::vector<std::string>> told_scopes(const git_sync::SyncHttpClient& client, std::string_view base,
                                                    std::string_view token) {
  platform::HttpResponse response;
  try {
    // The AppError that gitlab_api_request throws for a base without https is not caught here;
    // check_gitlab_token has by then built a request with the same base, so it cannot arise.
    response = client.send(gitlab_api_request("GET", base, "personal_access_tokens/self", token));
  } catch (const platform::HttpError&) {
    return std::nullopt;
  }
  if (!succeeded(response.status)) return std::nullopt;
  // An unreadable body becomes JSON null, which the object test below turns into "not told".
  Json body = read_gitlab_body(response.body).value_or(nullptr);
  if (!body.is_object()) return std::nullopt;
  auto scopes = body.find("scopes");
  if (scopes == body.end() || !scopes->is_array()) return std::nullopt;
  // An empty list is still an answer: it says that the token holds no scopes, and the caller then
  // reports a missing scope, unlike for none.
  std::vector<std::string> out;
  for (const auto& scope : *scopes)
    if (scope.is_string()) out.push_back(scope.get<std::string>());
  return out;
}

bool holds(const std::vector<std::string>& scopes, std::string_view scope) {
  return std::find(scopes.begin(), scopes.end(), scope) != scopes.end();
}

}  // namespace

GitlabTokenCheck check_gitlab_token(Core& core, std::string_view base, std::string_view token, bool needs_api) {
  const std::string server = gitlab_short_name(base);
  // Held in an optional so that it can be built inside the try block and still serve the scope
  // request after it.
  std::optional<git_sync::SyncHttpClient> client;
  platform::HttpResponse response;
  try {
    client.emplace(build_gitlab_client(core));
    response = client->send(gitlab_api_request("GET", base, "user", token));
  } catch (const AppError& e) {
    return GitlabTokenCheck::failed(e.display());
  } catch (const platform::HttpError& e) {
    return GitlabTokenCheck::failed(gitlab_unreachable_error(base, e).display());
  }
  core.log().debug(kTeamGitlabLogTarget, "gitlab: {} answered the user lookup with HTTP {}", server, response.status);

  if (response.status == 401) return GitlabTokenCheck::not_accepted();
  // A 403 has two meanings, told apart by the body: a token the server knows but whose scopes are
  // too narrow, or a refusal for another reason, which is passed on in the server's words.
  if (response.status == 403) {
    Json body = read_gitlab_body(response.body).value_or(nullptr);
    if (is_insufficient_scope(body)) return GitlabTokenCheck::missing_scope(needs_api);
    return GitlabTokenCheck::refused(hide_token(gitlab_error_message(body), token));
  }
  // The client follows no redirect, so a 3xx status arrives here, typically when the address
  // belongs to some other site.
  if (response.status >= 300 && response.status <= 399)
    return GitlabTokenCheck::failed(
        fmt::format("{} sent Zelt somewhere else. Is that the GitLab server's address?", server));
  if (!succeeded(response.status))
    return GitlabTokenCheck::failed(fmt::format("{} answered {}. Is that a GitLab server?", server, response.status));

  // Parsing alone is not enough proof of a GitLab server, since other servers answer with JSON
  // too; the user name is therefore required below.
  auto user = read_gitlab_body(response.body);
  if (!user) return GitlabTokenCheck::failed(fmt::format("{} answered in a way that is not GitLab's.", server));
  // Points into `user`, so the name is copied out further down before it goes into the result.
  const Json* username = nullptr;
  if (user->is_object())
    if (auto it = user->find("username"); it != user->end()) username = &*it;
  if (!username || !username->is_string() || username->get_ref<const std::string&>().empty())
    return GitlabTokenCheck::failed(
        fmt::format("{} did not say whose token it is. Is that a GitLab server?", server));
  std::string name = username->get<std::string>();

  auto scopes = told_scopes(*client, base, token);
  // "api" is enough for either need, and unknown scopes count in the token's favour. With
  // read_user and write_repository only, the result is Valid when needs_api is false and
  // MissingScope when it is true.
  if (!scopes || holds(*scopes, "api")) return GitlabTokenCheck::valid(std::move(name));
  if (needs_api) return GitlabTokenCheck::missing_scope(true);
  if (holds(*scopes, "write_repository")) return GitlabTokenCheck::valid(std::move(name));
  return GitlabTokenCheck::missing_scope(false);
}

// Failed already holds a whole sentence and is returned as it is, while Refused holds only the
// server's message and needs the words around it.
std::string describe_gitlab_token_problem(const GitlabTokenCheck& check, std::string_view base) {
  const std::string server = gitlab_short_name(base);
  switch (check.kind) {
    case GitlabTokenCheck::Kind::NotAccepted:
      return fmt::format("{} did not accept that token. Check it was copied whole and has not expired.", server);
    case GitlabTokenCheck::Kind::MissingScope:
      if (check.needs_api)
        return "Making a project or adding people on GitLab needs a token with the api scope. The \"Create one on "
               "GitLab\" link makes one with it ticked.";
      return "That token cannot send to the team's project: it needs the read_user and write_repository scopes. The "
             "\"Create one on GitLab\" link makes one with them ticked.";
    case GitlabTokenCheck::Kind::Refused: return fmt::format("{} refused that token: {}", server, check.text);
    case GitlabTokenCheck::Kind::Failed: return check.text;
    case GitlabTokenCheck::Kind::Valid: return {};
  }
  // Reached only with a value outside the enum; the switch returns for each kind.
  return {};
}

}  // namespace zelt::git_sync
