#pragma once
// The e-mail invitations to a team space's GitLab project that are still
// open: a read-only view that asks GitLab once and fails only on who asks and
// whether GitLab can be reached.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct GitlabInvitation {
  std::string email;       // GitLab's "invite_email"
  std::string created_at;  // as GitLab wrote it; empty when it gave none
  bool operator==(const GitlabInvitation&) const = default;
  // {email, created_at} in this order.
  Json to_json() const;
};

// An element with a text "invite_email"; none for anything else.
std::optional<GitlabInvitation> parse_gitlab_invitation(const Json& element);

// The owner guard ("see who is invited"), the space's project, then GET
// ".../invitations?per_page=100": the first page only. Any answer GitLab gives
// that is not a readable list (401 and 403 included) is an empty list.
// AppError Other only from the guard, the project's access or "Could not reach
// {}: {}". Call it from a command's task.
std::vector<GitlabInvitation> gitlab_invitations_sent(Core& core, std::string_view org_id);

}  // namespace zelt::team
