#pragma once
// Connecting a space to a private repository of the GitHub sign-in, and
// switching a space on GitHub over to that sign-in.
#include <optional>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct GithubConnectArgs {
  std::string org_id;
  std::optional<std::string> repo_name;  // absent: the space's default name
  std::optional<std::string> join;       // "add", "replace" or "mirror"
  ZELT_RECORD(GithubConnectArgs, ZELT_FIELD(org_id), ZELT_FIELD(repo_name), ZELT_FIELD(join))
};

namespace commands {
Json git_sync_github_connect(CallContext& ctx);
Json git_sync_github_relink(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
