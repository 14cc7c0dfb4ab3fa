#pragma once
// The invitations the signed-in GitHub account has received to team-space
// repositories, and accepting one of them. Invitations to repositories not
// named like a team space's stay out of the application.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct MyInvitation {
  std::uint64_t id = 0;
  std::string repository;  // GitHub's full name "owner/repo", in its own case
  std::string remote;      // the GitHub web address, the full name and ".git"
  std::string inviter;     // the inviting account's login, or empty
  bool operator==(const MyInvitation&) const = default;
  // {"id", "repository", "remote", "inviter"} in this order.
  Json to_json() const;
};

// One element of GitHub's list; none when it is expired, its repository is no
// "owner/repo" on the GitHub web host, the repository name does not begin with
// "zelt-team-" (letter case included), or its id is no non-negative integer.
std::optional<MyInvitation> read_my_invitation(const Json& element, const HostsConfig& hosts);
// Every readable element, in GitHub's order.
std::vector<MyInvitation> collect_my_invitations(const Json& list, const HostsConfig& hosts);

// The open team-space invitations of the GitHub sign-in; empty, with no
// request sent, when there is no sign-in.
std::vector<MyInvitation> list_my_invitations(Core& core);

// Accepts an invitation that the list above holds now: anything else (and a
// 404 from GitHub) is "This invitation is no longer open: ..." and sends no
// acceptance. "Sign in with GitHub first." without a sign-in.
void accept_my_invitation(Core& core, std::uint64_t id);

}  // namespace zelt::team
