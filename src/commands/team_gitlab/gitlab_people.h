#pragma once
// The GitLab commands of a space's project: connecting the space to it, and,
// for a team space, inviting people and listing the invitations still open.
#include <optional>
#include <string>

#include "commands/team/org_only_args.h"
#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct GitlabConnectArgs {
  std::string org_id;
  std::string host;                  // as typed; empty: the public GitLab server
  std::optional<std::string> group;  // empty or absent: the token owner's own namespace
  std::optional<std::string> join;   // the first sync's join mode, handed on unchanged
  ZELT_RECORD(GitlabConnectArgs, ZELT_FIELD(org_id), ZELT_FIELD(host), ZELT_FIELD(group), ZELT_FIELD(join))
};

struct InviteArgs {
  std::string org_id;
  std::string who;  // a GitLab user name or an e-mail address, as typed
  ZELT_RECORD(InviteArgs, ZELT_FIELD(org_id), ZELT_FIELD(who))
};

namespace commands {
Json git_sync_gitlab_connect(CallContext& ctx);
Json git_sync_gitlab_invite(CallContext& ctx);
Json git_sync_gitlab_invitations_sent(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
