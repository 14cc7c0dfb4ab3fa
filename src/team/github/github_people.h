#pragma once
// An owner of a team space on GitHub manages who may use its repository:
// invites an account with the push right, lists the invitations still open,
// and takes access back, cancelling that account's open invitations too.
// GitHub is the authority; nothing is stored on this computer.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "team/github/repository_invitations.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct GithubInvite {
  bool already_member = false;  // GitHub answered 204: the account has access already
  std::string login;            // the cleaned login, in its own case
  std::string repository;       // "owner/repo"
  // {"status": "invited" or "member", "login", "repository"} in this order.
  Json to_json() const;
};

// The owner check ("invite people"), the login rule, the space's repository,
// then PUT ".../collaborators/{login}" with {"permission":"push"}: the only
// right ever asked for.
GithubInvite invite_github_account(Core& core, std::string_view org_id, std::string_view typed_login);

// The owner check ("see the invitations"), then the repository's open invitations.
std::vector<SentInvitation> github_invitations_sent(Core& core, std::string_view org_id);

// The owner check ("take back someone's access"), the login rule, DELETE of
// the collaborator (404: it was none), then DELETE of each listed open
// invitation whose login matches without regard to ASCII case. Not
// all-or-nothing: a later failure leaves what GitHub already did, and the
// sentence says what was not done.
void take_back_github_access(Core& core, std::string_view org_id, std::string_view typed_login);

}  // namespace zelt::team
