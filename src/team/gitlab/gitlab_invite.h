#pragma once
// An owner of a team space on GitLab gives a person the right to send to the
// space's project: a user name is added (or a lower access raised), an e-mail
// address is invited. Every grant is access level 40, Maintainer, the level
// that may push to the protected "main". GitLab is the authority: nothing is
// stored on this computer.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// GitLab's Maintainer level: the one level every grant asks for.
inline constexpr int kGitlabMaintainer = 40;

struct InviteOutcome {
  // "added", "raised", "member", "invited", "known" or "waiting".
  std::string status;
  std::string who;      // the normalised name or address
  std::string project;  // the project path of the space's repository
  // {status, who, project} in this order.
  Json to_json() const;
};

// The sentence of a 403 to adding someone: the api-scope sentence for a
// missing scope, else "{server} did not let you add people to this project
// ({message}). Only its Maintainers and Owners can." (without the bracket when
// GitLab said nothing readable).
std::string describe_gitlab_add_refusal(std::string_view base, const Json& body);

// How GitLab refused an invitation: "member" (the address is a member's),
// "waiting" (invited already), or none (another reason).
std::optional<std::string> classify_already_message(std::string_view message);

// The owner guard ("add people"), the name or address read, the space's
// project, then the requests. AppError Other with the sentence of the step
// that refused. Call it from a command's task.
InviteOutcome invite_on_gitlab(Core& core, std::string_view org_id, std::string_view who);

}  // namespace zelt::team
