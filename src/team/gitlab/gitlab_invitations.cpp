/*
 * Lists the open e-mail invitations to a space's GitLab project with one request. The owner check
 * comes before the project's access is loaded, and the token from that access opens the session.
 * Answers that cannot be used become an empty list, so only the guard, the access and the
 * connection can throw.
 */
#include "team/gitlab/gitlab_invitations.h"

#include "git_sync/gitlab/gitlab_errors.h"
#include "team/gitlab/gitlab_session.h"
#include "team/gitlab/team_access.h"
#include "git_sync/host/host_request.h"
#include "git_sync/host/path_segment.h"
#include "sync/space/space_owner.h"

namespace zelt::team {

Json GitlabInvitation::to_json() const { return Json{{"email", email}, {"created_at", created_at}}; }

std::optional<GitlabInvitation> parse_gitlab_invitation(const Json& element) {
  const Json* email = git_sync::body_member(element, "invite_email");
  // The address is all that identifies the invitation, so an element without a text address is
  // dropped.
  if (!email || !email->is_string()) return std::nullopt;
  return GitlabInvitation{email->get<std::string>(), git_sync::body_text(element, "created_at")};
}

std::vector<GitlabInvitation> gitlab_invitations_sent(Core& core, std::string_view org_id) {
  sync::require_space_owner(core, org_id, "see who is invited");
  GitlabTeamAccess access = load_gitlab_team_access(core, org_id);
  // The token is moved into the session, so access.token must not be read afterwards; project_path
  // is untouched and is used next.
  const auto gitlab = GitlabSession::open(core, access.api_base, std::move(access.token));
  const auto response =
      gitlab.send("GET", "projects/" + git_sync::encode_path_segment(access.project_path) + "/invitations?per_page=100");
  std::vector<GitlabInvitation> out;
  if (!gitlab_succeeded(response.status)) return out;
  // An unreadable body becomes null, which the array test then turns away together with any answer
  // that is an object.
  const Json list = git_sync::read_gitlab_body(response.body).value_or(nullptr);
  if (!list.is_array()) return out;
  for (const Json& element : list)
    if (auto invitation = parse_gitlab_invitation(element)) out.push_back(std::move(*invitation));
  return out;
}

}  // namespace zelt::team
