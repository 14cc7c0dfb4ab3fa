/*
 * Builds, sends and reports on the requests of one GitLab command, using the base, token and
 * client the session holds. Every request goes through exchange; send adds only the translation of
 * a transport failure into a user's sentence.
 */
#include "team/gitlab/gitlab_session.h"

#include "git_sync/gitlab/gitlab_client.h"
#include "git_sync/gitlab/gitlab_errors.h"

namespace zelt::team {

GitlabSession GitlabSession::open(Core& core, std::string base, std::string token) {
  return GitlabSession{core, std::move(base), std::move(token), git_sync::build_gitlab_client(core)};
}

platform::HttpResponse GitlabSession::exchange(std::string_view method, std::string_view path,
                                               const std::optional<Json>& body) const {
  auto request = git_sync::gitlab_api_request(method, base, path, token);
  // The content type is set only along with a body, so a request without one carries neither.
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = dump_compact(*body);
  }
  return client.send(std::move(request));
}

platform::HttpResponse GitlabSession::send(std::string_view method, std::string_view path,
                                           const std::optional<Json>& body) const {
  try {
    return exchange(method, path, body);
  } catch (const platform::HttpError& e) {
    // Only a missing answer is translated; an answer with an error status is returned for the
    // caller to judge.
    throw git_sync::gitlab_unreachable_error(base, e);
  }
}

std::string GitlabSession::message_of(const Json& body) const {
  // The server's text could repeat the token, so it is masked before the message can be shown.
  return git_sync::hide_token(git_sync::gitlab_error_message(body), token);
}

}  // namespace zelt::team
