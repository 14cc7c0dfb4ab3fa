/*
 * Gives a person access to a space's GitLab project, by e-mail address or by username, and reports
 * what happened as a status word. An address leads to one invitation request. A username is first
 * turned into a user id, then added, and an existing member with too low a level is raised. Both
 * ways share one object that holds the session, the route and the common refusals, and each
 * request's status is tested before its answer counts as done.
 */
#include "team/gitlab/gitlab_invite.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/sync_http_client.h"
#include "git_sync/gitlab/gitlab_address.h"
#include "git_sync/gitlab/gitlab_errors.h"
#include "team/gitlab/gitlab_invitee.h"
#include "team/gitlab/gitlab_session.h"
#include "git_sync/gitlab/gitlab_token_check.h"
#include "team/gitlab/team_access.h"
#include "git_sync/host/host_request.h"
#include "git_sync/host/path_segment.h"
#include "sync/space/space_owner.h"

namespace zelt::team {

namespace {

// The project's people, with the sentences every one of their requests shares.
struct ProjectPeople {
  // Holds the token and the server address; the refusals below take the server's name from here.
  GitlabSession gitlab;
  std::string project;  // the path, as the answer names it
  std::string route;    // "projects/{encoded path}"

  // Marked as never returning, so callers can go straight on to the next case after it.
  [[noreturn]] void refuse_token() const {
    throw AppError::other(git_sync::describe_gitlab_token_problem(git_sync::GitlabTokenCheck::not_accepted(), gitlab.base));
  }
  [[noreturn]] void refuse_add(const Json& body) const {
    throw AppError::other(describe_gitlab_add_refusal(gitlab.base, body));
  }
};

// An unreadable body becomes null, so an error status can still be reported when the server sends
// no JSON.
Json body_of(const platform::HttpResponse& response) { return git_sync::read_gitlab_body(response.body).value_or(nullptr); }

std::string invite_address(const ProjectPeople& people, const std::string& address) {
  const auto response = people.gitlab.send(
      "POST", people.route + "/invitations", Json{{"email", address}, {"access_level", kGitlabMaintainer}});
  const Json body = body_of(response);
  // 403 and 401 are settled before the message is examined, so a refused right or token is never
  // taken for someone already invited.
  if (response.status == 403) people.refuse_add(body);
  if (response.status == 401) people.refuse_token();
  // GitLab answers some refusals with 201 and {"status": "error"}.
  const Json* status = git_sync::body_member(body, "status");
  // Without this test a refusal sent with a success status would be reported as "invited".
  const bool error_status = status && status->is_string() && status->get_ref<const std::string&>() == "error";
  if (gitlab_succeeded(response.status) && !error_status) return "invited";
  const std::string message = people.gitlab.message_of(body);
  // A refusal that says "already" is no failure: a member gives "known", an open invitation gives
  // "waiting". With no such word the result is empty, equals neither text and falls through to the
  // error.
  const auto already = classify_already_message(message);
  if (already == "member") return "known";
  if (already == "waiting") return "waiting";
  throw AppError::other(fmt::format("GitLab did not invite {}: {}", address, message));
}

std::uint64_t user_id(const ProjectPeople& people, const std::string& name) {
  // GitLab answers a username search with a list, so the name is form-encoded into the query and
  // the first entry is taken.
  const auto response =
      people.gitlab.send("GET", "users?" + git_sync::form_urlencode({{"username", name}}));
  const Json body = body_of(response);
  if (gitlab_succeeded(response.status)) {
    // An unknown name gives an empty list with a success status. The pointer stays null then, and
    // the missing id becomes the "no account" sentence.
    const Json* first = body.is_array() && !body.empty() ? &body.front() : nullptr;
    const auto id = first && first->is_object() ? git_sync::body_non_negative_integer(git_sync::body_member(*first, "id")) : std::nullopt;
    if (!id)
      throw AppError::other(
          fmt::format("There is no account named {} on {}.", name, git_sync::gitlab_short_name(people.gitlab.base)));
    return *id;
  }
  if (response.status == 401) people.refuse_token();
  if (response.status == 403) people.refuse_add(body);
  throw AppError::other(fmt::format("GitLab could not look up {} ({}): {}", name, response.status,
                                    people.gitlab.message_of(body)));
}

// A member below Maintainer cannot push to "main": their access is raised.
std::string raise_member(const ProjectPeople& people, const std::string& name, std::uint64_t id) {
  const std::string member = fmt::format("{}/members/{}", people.route, id);
  const auto current = people.gitlab.send("GET", member);
  // The person is known to be a member, so if their level cannot be read the answer is plain
  // "member" and nothing is changed.
  if (!gitlab_succeeded(current.status)) return "member";
  const auto body = git_sync::read_gitlab_body(current.body);
  const auto level = body ? git_sync::body_non_negative_integer(git_sync::body_member(*body, "access_level")) : std::nullopt;
  // Only lower levels go on to the PUT, so nobody loses rights: a Developer at 30 is raised to
  // Maintainer at 40, while an Owner at 50 is left alone.
  if (!level || *level >= static_cast<std::uint64_t>(kGitlabMaintainer)) return "member";

  const auto raised = people.gitlab.send("PUT", member, Json{{"access_level", kGitlabMaintainer}});
  if (gitlab_succeeded(raised.status)) return "raised";
  throw AppError::other(fmt::format(
      "{} is in {} without the right to send to it, and GitLab did not let Zelt change that: {}. Make them a "
      "Maintainer on GitLab.",
      name, people.project, people.gitlab.message_of(body_of(raised))));
}

std::string add_user(const ProjectPeople& people, const std::string& name) {
  // Adding a member needs the numeric id. An unknown name throws here, before anything is sent to
  // the project.
  const std::uint64_t id = user_id(people, name);
  const auto response = people.gitlab.send("POST", people.route + "/members",
                                           Json{{"user_id", id}, {"access_level", kGitlabMaintainer}});
  if (gitlab_succeeded(response.status)) return "added";
  const Json body = body_of(response);
  if (response.status == 401) people.refuse_token();
  if (response.status == 403) people.refuse_add(body);
  // 409 means that the account is in the project already, so its level is checked instead of
  // reporting an error.
  if (response.status == 409) return raise_member(people, name, id);
  throw AppError::other(
      fmt::format("GitLab did not add {} ({}): {}", name, response.status, people.gitlab.message_of(body)));
}

}  // namespace

Json InviteOutcome::to_json() const { return Json{{"status", status}, {"who", who}, {"project", project}}; }

std::string describe_gitlab_add_refusal(std::string_view base, const Json& body) {
  // A token without the needed scope is told apart first, because being a Maintainer would not
  // help there: the person needs another token.
  if (git_sync::is_insufficient_scope(body))
    return "Making a project or adding people on GitLab needs a token with the api scope. The \"Create one on "
           "GitLab\" link makes one with it ticked.";
  const std::string message = git_sync::gitlab_error_message(body);
  // "unknown error" stands for an answer without a message, so it is left out and the sentence has
  // no empty remark in brackets.
  const std::string detail = message == "unknown error" ? "" : fmt::format(" ({})", message);
  return fmt::format("{} did not let you add people to this project{}. Only its Maintainers and Owners can.",
                     git_sync::gitlab_short_name(base), detail);
}

std::optional<std::string> classify_already_message(std::string_view message) {
  const std::string lower = unicode_lower(message);
  // "already" is required first. "Already a member" then gives "member", "Email already exists"
  // gives "member" too, and "User already invited" gives "waiting".
  if (lower.find("already") == std::string::npos) return std::nullopt;
  if (lower.find("member") != std::string::npos || lower.find("exists") != std::string::npos) return "member";
  return "waiting";
}

InviteOutcome invite_on_gitlab(Core& core, std::string_view org_id, std::string_view who) {
  sync::require_space_owner(core, org_id, "add people");
  // The text is read before the project's access is loaded, so a malformed name is refused without
  // touching the token.
  const GitlabInvitee invitee = read_gitlab_invitee(who);
  GitlabTeamAccess access = load_gitlab_team_access(core, org_id);
  // The token is moved into the session, while project_path is copied because the route and the
  // outcome need it again.
  const ProjectPeople people{GitlabSession::open(core, access.api_base, std::move(access.token)), access.project_path,
                             "projects/" + git_sync::encode_path_segment(access.project_path)};
  // An address ends as "invited", "known" or "waiting"; a username ends as "added", "raised" or
  // "member".
  std::string status = invitee.is_email ? invite_address(people, invitee.text) : add_user(people, invitee.text);
  return InviteOutcome{std::move(status), invitee.text, access.project_path};
}

}  // namespace zelt::team
