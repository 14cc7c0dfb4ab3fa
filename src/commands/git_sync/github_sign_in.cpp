/*
 * Passes the steps of the GitHub device flow on to git_sync and returns the results as JSON. No
 * state is kept here, so each poll must bring both the client id and the device code again.
 */
#include "commands/git_sync/github_sign_in.h"

#include "git_sync/github_sign_in/device_flow.h"
#include "git_sync/github_sign_in/kept_sign_in.h"

namespace zelt::commands {

Json git_sync_github_start(CallContext& ctx) {
  auto args = ctx.args<GithubStartArgs>();
  return git_sync::start_github_sign_in(ctx.core(), args.client_id).to_json();
}

Json git_sync_github_poll(CallContext& ctx) {
  auto args = ctx.args<GithubPollArgs>();
  return git_sync::poll_github_sign_in(ctx.core(), args.client_id, args.device_code).to_json();
}

Json git_sync_github_keep_sign_in(CallContext& ctx) {
  git_sync::keep_github_sign_in(ctx.core());
  return nullptr;
}

Json git_sync_github_account(CallContext& ctx) {
  const auto login = git_sync::kept_github_login(ctx.core());
  // Without a kept sign-in the key is still there, with null as its value.
  return Json{{"login", login ? Json(*login) : Json(nullptr)}};
}

}  // namespace zelt::commands
