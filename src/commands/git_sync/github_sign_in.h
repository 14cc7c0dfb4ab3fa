#pragma once
// The GitHub sign-in commands: start the device flow, poll it, keep the
// sign-in it produced, and tell which account the kept sign-in belongs to.
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct GithubStartArgs {
  std::string client_id;  // the OAuth client, from the front end
  ZELT_RECORD(GithubStartArgs, ZELT_FIELD(client_id))
};

struct GithubPollArgs {
  std::string client_id;
  std::string device_code;
  ZELT_RECORD(GithubPollArgs, ZELT_FIELD(client_id), ZELT_FIELD(device_code))
};

namespace commands {
Json git_sync_github_start(CallContext& ctx);
Json git_sync_github_poll(CallContext& ctx);
Json git_sync_github_keep_sign_in(CallContext& ctx);
Json git_sync_github_account(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
