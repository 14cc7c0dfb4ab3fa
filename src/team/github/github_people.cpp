/*
 * Turns an owner's requests about people into GitHub calls on the space's repository and turns the
 * answers into results or sentences. Each public function checks ownership first, then cleans the
 * login if one was typed, and only then resolves the repository and token that the calls share.
 * Inviting is a single request whose status decides the outcome. Taking access back has two
 * stages: the collaborator is removed, then the open invitations are listed and the matching ones
 * cancelled, so it can stop halfway.
 */
#include "team/github/github_people.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/github/github_bodies.h"
#include "team/github/github_login.h"
#include "git_sync/github/github_requests.h"
#include "team/github/github_team_repo.h"
#include "git_sync/gitlab/gitlab_client.h"
#include "git_sync/host/host_request.h"
#include "sync/space/space_owner.h"

namespace zelt::team {

namespace {

std::string repository_label(const GithubTeamRepo& target) { return fmt::format("{}/{}", target.owner, target.repo); }

// The message is lowered first, so "API rate limit exceeded" and "Rate Limit" both match. A body
// without a message counts as no rate limit.
bool mentions_rate_limit(const Json& body) {
  auto message = git_sync::error_body_message(body);
  return message && ascii_lower(*message).find("rate limit") != std::string::npos;
}

// The messages of "errors" joined by "; ", else the body's own "message", else
// nothing. GitHub's words are shown, but never the token.
std::string invite_failure_detail(const Json& body, std::string_view token) {
  // Two readable errors "a" and "b" give "a; b". An element without a message is skipped before
  // the separator is added, so it leaves no stray "; ".
  std::string detail;
  if (const Json* errors = git_sync::body_member(body, "errors"); errors && errors->is_array()) {
    for (const Json& element : *errors) {
      auto message = git_sync::error_body_message(element);
      if (!message) continue;
      if (!detail.empty()) detail += "; ";
      detail += *message;
    }
  }
  if (detail.empty()) detail = git_sync::error_body_message(body).value_or("");
  // The token is hidden last, so that the step covers the joined errors as well as the fallback
  // message.
  return git_sync::hide_token(std::move(detail), token);
}

void cancel_open_invitations(Core& core, const GithubTeamRepo& target, std::string_view login) {
  std::vector<SentInvitation> open;
  // By now the collaborator request has succeeded or found nobody, so a listing error is wrapped
  // in a sentence that says which half is done. Only the listing is inside the try: errors from
  // the cancellations below pass through unchanged.
  try {
    open = list_repository_invitations(core, target.owner, target.repo, target.token);
  } catch (const AppError& e) {
    throw AppError::other(fmt::format(
        "GitHub took back {}'s access, but did not list the open invitations to cancel: {}", login, e.display()));
  }
  // Both sides are lowered, so a typed "Bob" finds an invitation to "bob".
  const std::string wanted = ascii_lower(login);
  for (const SentInvitation& invitation : open) {
    if (ascii_lower(invitation.login) != wanted) continue;
    auto response = git_sync::send_github_request(
        core, git_sync::github_api_request(core, "DELETE",
                                 fmt::format("/repos/{}/{}/invitations/{}", target.owner, target.repo, invitation.id),
                                 target.token));
    // 404 means the invitation is already gone, which is the wanted state. Any other status but
    // 204 ends the loop, leaving later matches uncancelled.
    if (response.status != 204 && response.status != 404)
      throw AppError::other(fmt::format("GitHub did not cancel the invitation to {} ({}).", login, response.status));
  }
}

}  // namespace

Json GithubInvite::to_json() const {
  return Json{{"status", already_member ? "member" : "invited"}, {"login", login}, {"repository", repository}};
}

GithubInvite invite_github_account(Core& core, std::string_view org_id, std::string_view typed_login) {
  sync::require_space_owner(core, org_id, "invite people");
  // The checked login holds only ASCII letters, digits and "-", which is why it can go into the
  // request path below without encoding.
  const std::string login = check_github_login(typed_login);
  const GithubTeamRepo target = resolve_github_team_repo(core, org_id);
  const std::string repository = repository_label(target);

  auto request = git_sync::github_api_request(
      core, "PUT", fmt::format("/repos/{}/{}/collaborators/{}", target.owner, target.repo, login), target.token);
  // The body is set by hand as ready JSON text, so its type is added by hand too.
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = R"({"permission":"push"})";
  auto response = git_sync::send_github_request(core, std::move(request));

  switch (response.status) {
    // 201 means GitHub made a new invitation; 204 made none because the account already has
    // access. Both are successes and differ only in the flag.
    case 201:
      return GithubInvite{false, login, repository};
    case 204:
      return GithubInvite{true, login, repository};
    case 401:
      throw git_sync::github_sign_in_refused_error();
    case 403:
      // GitHub uses 403 for rate limits as well as for missing rights, so the body's message has
      // to be read before the owner is told that an admin is needed.
      if (mentions_rate_limit(git_sync::read_github_body(response.body)))
        throw AppError::other("GitHub is limiting requests for now. Try again in a while.");
      throw AppError::other(
          fmt::format("GitHub refused: only an admin of {} on GitHub can invite people to it.", repository));
    case 404:
      throw AppError::other(fmt::format(
          "GitHub knows no account {}, or this GitHub account cannot invite people to {}.", login, repository));
    // With status 422 and the detail "x" the brackets read "(422: x)"; with no detail they read
    // "(422)".
    default: {
      const std::string detail = invite_failure_detail(git_sync::read_github_body(response.body), target.token);
      throw AppError::other(fmt::format("GitHub did not invite {} ({}{}{}).", login, response.status,
                                        detail.empty() ? "" : ": ", detail));
    }
  }
}

std::vector<SentInvitation> github_invitations_sent(Core& core, std::string_view org_id) {
  sync::require_space_owner(core, org_id, "see the invitations");
  const GithubTeamRepo target = resolve_github_team_repo(core, org_id);
  return list_repository_invitations(core, target.owner, target.repo, target.token);
}

void take_back_github_access(Core& core, std::string_view org_id, std::string_view typed_login) {
  sync::require_space_owner(core, org_id, "take back someone's access");
  const std::string login = check_github_login(typed_login);
  const GithubTeamRepo target = resolve_github_team_repo(core, org_id);

  auto response = git_sync::send_github_request(
      core, git_sync::github_api_request(core, "DELETE",
                               fmt::format("/repos/{}/{}/collaborators/{}", target.owner, target.repo, login),
                               target.token));
  switch (response.status) {
    case 204:
    // An account that was invited but has not accepted is no collaborator yet, so 404 must go on
    // to the invitations instead of failing.
    case 404:
      break;
    case 401:
      throw git_sync::github_sign_in_refused_error();
    case 403:
      throw AppError::other(fmt::format("GitHub refused: only an admin of {}/{} on GitHub can take back access.",
                                        target.owner, target.repo));
    default:
      throw AppError::other(fmt::format("GitHub did not take back {}'s access ({}).", login, response.status));
  }
  // Reached only after 204 or 404. Without this step an invitation still open could be accepted
  // later and give the access back.
  cancel_open_invitations(core, target, login);
}

}  // namespace zelt::team
