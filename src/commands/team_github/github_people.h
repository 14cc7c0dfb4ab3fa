#pragma once
// The GitHub people commands of a team space (invite, the invitations still
// open, taking access back) and the invitations the signed-in GitHub account
// has received (list, accept).
#include <cstdint>
#include <string>

#include "commands/team/org_only_args.h"
#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct PersonArgs {
  std::string org_id;
  std::string login;  // as the user typed it
  ZELT_RECORD(PersonArgs, ZELT_FIELD(org_id), ZELT_FIELD(login))
};

struct AcceptArgs {
  std::uint64_t id = 0;  // GitHub's repository invitation id
  ZELT_RECORD(AcceptArgs, ZELT_FIELD(id))
};

namespace commands {
Json git_sync_github_invite(CallContext& ctx);
Json git_sync_github_invitations_sent(CallContext& ctx);
Json git_sync_github_remove_access(CallContext& ctx);
Json git_sync_github_my_invitations(CallContext& ctx);
Json git_sync_github_accept_invitation(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
