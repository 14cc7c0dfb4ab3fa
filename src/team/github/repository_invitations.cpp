/*
 * Fetches a repository's open invitations and reduces GitHub's JSON to id, login and creation
 * time. The request and its status checks are kept apart from the reading of the list, which needs
 * no network. An entry that cannot be used is dropped without failing the rest.
 */
#include "team/github/repository_invitations.h"

#include <fmt/format.h>

#include "core/error.h"
#include "git_sync/github/github_bodies.h"
#include "git_sync/github/github_requests.h"
#include "git_sync/host/host_request.h"

namespace zelt::team {

std::vector<SentInvitation> read_sent_invitations(const Json& list) {
  std::vector<SentInvitation> out;
  for (const Json& element : list) {
    // Expired entries remain in GitHub's list, so they have to be filtered out here.
    if (git_sync::is_expired_invitation(element)) continue;
    auto id = git_sync::github_id(element, "id");
    if (!id) continue;
    const Json* invitee = git_sync::body_member(element, "invitee");
    auto login = invitee ? git_sync::github_text(*invitee, "login") : std::nullopt;
    // Id and login are both required: cancelling finds an invitation by its login and addresses it
    // by its id. An entry without an invitee login therefore gives nothing to act on.
    if (!login) continue;
    // The creation time is only passed on, so an entry without one is kept with an empty text.
    out.push_back(SentInvitation{*id, std::move(*login), git_sync::github_text(element, "created_at").value_or("")});
  }
  return out;
}

std::vector<SentInvitation> list_repository_invitations(Core& core, std::string_view owner, std::string_view repo,
                                                        std::string_view token) {
  auto response = git_sync::send_github_request(
      core, git_sync::github_api_request(core, "GET", fmt::format("/repos/{}/{}/invitations?per_page=100", owner, repo), token));
  // The refused sign-in has its own error and must be caught before the general status test, which
  // would also match 401.
  if (response.status == 401) throw git_sync::github_sign_in_refused_error();
  if (response.status != 200)
    throw AppError::other(fmt::format("GitHub did not list the invitations ({}).", response.status));
  return read_sent_invitations(git_sync::read_github_list(response.body));
}

Json sent_invitation_json(const SentInvitation& invitation) {
  return Json{{"id", invitation.id}, {"login", invitation.login}, {"created_at", invitation.created_at}};
}

}  // namespace zelt::team
