#include "team/github/repository_invitations.h"

#include <fmt/format.h>

#include "core/error.h"
#include "team/github/github_bodies.h"
#include "team/github/github_requests.h"
#include "team/host/host_request.h"

namespace zelt::team {

std::vector<SentInvitation> read_sent_invitations(const Json& list) {
  std::vector<SentInvitation> out;
  for (const Json& element : list) {
    if (is_expired_invitation(element)) continue;
    auto id = github_id(element, "id");
    if (!id) continue;
    const Json* invitee = body_member(element, "invitee");
    auto login = invitee ? github_text(*invitee, "login") : std::nullopt;
    if (!login) continue;
    out.push_back(SentInvitation{*id, std::move(*login), github_text(element, "created_at").value_or("")});
  }
  return out;
}

std::vector<SentInvitation> list_repository_invitations(Core& core, std::string_view owner, std::string_view repo,
                                                        std::string_view token) {
  auto response = send_github_request(
      core, github_api_request(core, "GET", fmt::format("/repos/{}/{}/invitations?per_page=100", owner, repo), token));
  if (response.status == 401) throw github_sign_in_refused_error();
  if (response.status != 200)
    throw AppError::other(fmt::format("GitHub did not list the invitations ({}).", response.status));
  return read_sent_invitations(read_github_list(response.body));
}

Json sent_invitation_json(const SentInvitation& invitation) {
  return Json{{"id", invitation.id}, {"login", invitation.login}, {"created_at", invitation.created_at}};
}

}  // namespace zelt::team
