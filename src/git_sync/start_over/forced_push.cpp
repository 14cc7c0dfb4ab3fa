/*
 * Force-pushes this repository's branch over the remote one and turns the host's objections into
 * one sentence. A push can fail in two ways, and both are checked: libgit2 returns an error code,
 * or the push call succeeds while the server refuses the reference, which shows up in the list of
 * refusals.
 */
#include "git_sync/start_over/forced_push.h"

#include <fmt/format.h>

#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/stages/push_callbacks.h"

namespace zelt::git_sync {

std::string start_over_refusal(const std::vector<std::string>& refusals, const GitConfig& config) {
  std::string hint;
  if (config.host_kind == "gitlab") {
    hint = fmt::format(
        " GitLab may protect the branch against this: in the project's settings, under Repository and Protected "
        "branches, allow force push on {} for Maintainers, then start over again.",
        config.branch);
  }
  // Refusals "a: x" and "b: y" give "The host refused to start over: a: x; b: y." before the hint.
  return fmt::format("The host refused to start over: {}.{}", fmt::join(refusals, "; "), hint);
}

void force_push_branch(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                       const GitNetwork& network) {
  // libgit2 reads the refspec as a C string, which a NUL in the branch name would cut short.
  refuse_nul(config.branch);
  git_remote* raw_remote = nullptr;
  check_git(git_remote_lookup(&raw_remote, repo, "origin"));
  const Remote remote(raw_remote);

  auto callbacks = push_callbacks_with_credentials(
      GitCredentialsState{git_remote_url(remote.get()) ? git_remote_url(remote.get()) : "", config.username, token});
  std::vector<std::string> refusals;
  collect_push_rejections(*callbacks, refusals);
  git_push_options options = GIT_PUSH_OPTIONS_INIT;
  options.follow_redirects = GIT_REMOTE_REDIRECT_NONE;
  options.callbacks = callbacks->callbacks();

  // The leading plus lets the push replace a remote branch whose commits are not ancestors of the
  // local one.
  const std::string refspec = "+" + local_branch_ref(config) + ":" + local_branch_ref(config);
  char* specs[] = {const_cast<char*>(refspec.c_str())};
  const git_strarray refspecs{specs, 1};
  {
    const GitNetworkOperation operation(network.limits, network.ca_file, git_remote_url(remote.get()) ? git_remote_url(remote.get()) : "");
    const int rc = git_remote_push(remote.get(), &refspecs, &options);
    if (rc < 0) throw last_git_error(rc);
  }
  if (!refusals.empty()) throw AppError::other(start_over_refusal(refusals, config));
}

}  // namespace zelt::git_sync
