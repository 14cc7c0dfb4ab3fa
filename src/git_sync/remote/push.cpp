/*
 * Sends one branch to "origin" over libgit2 and, after a failed push, brings the remote's commits
 * in and pushes once more. The push fails in two ways: libgit2 returns an error code, or the
 * server turns the ref down and a callback collects its reason; both end as exceptions. The retry
 * runs in a fixed order: fetch, the started-over check, markers, merge, bookkeeping, push. A throw
 * at one step skips those after it.
 */
#include "git_sync/remote/push.h"

#include <vector>

#include <fmt/format.h>

#include "core/files.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/remote/git_credentials.h"
#include "git_sync/repository/both_changed.h"
#include "git_sync/repository/merge.h"
#include "git_sync/repository/started_over.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_markers.h"

namespace zelt::git_sync {

namespace {

// A null status means the server accepted the ref. Returning 0 even for a refusal lets the push
// run to its end, so each refusal is gathered.
int collect_refusal(const char* refname, const char* status, void* payload) {
  if (status) static_cast<std::vector<std::string>*>(payload)->push_back(fmt::format("{}: {}", refname, status));
  return 0;
}

}  // namespace

void push_branch(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                 const GitNetwork& network) {
  // The refspec reaches libgit2 as a C string, which would end at a NUL inside the branch name and
  // lose the destination.
  refuse_nul(config.branch);
  git_remote* raw_remote = nullptr;
  check_git(git_remote_lookup(&raw_remote, repo, "origin"));
  const Remote remote(raw_remote);

  // A remote without a URL becomes an empty string, and with no host in it the operation below
  // lets nothing connect.
  GitCredentialsState credentials{git_remote_url(remote.get()) ? git_remote_url(remote.get()) : "", config.username,
                                  token};
  std::vector<std::string> refusals;
  // One payload serves both callbacks: the refusals travel through a pair.
  struct Payload {
    GitCredentialsState* credentials;
    std::vector<std::string>* refusals;
  } payload{&credentials, &refusals};
  git_push_options options = GIT_PUSH_OPTIONS_INIT;
  options.follow_redirects = GIT_REMOTE_REDIRECT_NONE;
  options.callbacks.payload = &payload;
  options.callbacks.credentials = [](git_credential** out, const char* url, const char* user, unsigned allowed,
                                     void* p) {
    return git_credentials_callback(out, url, user, allowed, static_cast<Payload*>(p)->credentials);
  };
  options.callbacks.push_update_reference = [](const char* refname, const char* status, void* p) {
    return collect_refusal(refname, status, static_cast<Payload*>(p)->refusals);
  };
  // Branch "main" gives "refs/heads/main:refs/heads/main"; without a leading "+" the push is not
  // forced.
  const std::string refspec = local_branch_ref(config) + ":" + local_branch_ref(config);
  char* specs[] = {const_cast<char*>(refspec.c_str())};
  const git_strarray refspecs{specs, 1};
  {
    const GitNetworkOperation operation(network.limits, network.ca_file, credentials.remote);
    const int rc = git_remote_push(remote.get(), &refspecs, &options);
    // Thrown while the operation is still alive, because the stream's noted failures belong to it.
    if (rc < 0) throw last_git_error(rc);
  }
  // libgit2 can return success although the server refused the ref, so the return code alone
  // proves nothing.
  if (!refusals.empty()) throw AppError::other(fmt::format("Push rejected: {}", fmt::join(refusals, "; ")));
}

PushRetry catch_up_with_remote(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                               const GitNetwork& network, const PushRetryRun& run, const git_signature* signature) {
  PushRetry retry;
  if (const auto tip = fetch_remote_branch(repo, config, token, network)) {
    detect_started_over(repo, *tip);
    // Read before the merge moves HEAD; the bookkeeping below compares both positions.
    const auto old_head = head_commit_id(repo);
    // A push whose data reached the server before its answer was lost leaves
    // this computer's own commit as the tip: nothing to merge, nobody else pushed.
    const bool tip_is_ours = old_head && (git_oid_equal(&*old_head, &*tip) ||
                                          git_graph_descendant_of(repo, &*old_head, &*tip) == 1);
    // With local history A-B-C, a tip of B is skipped, while a tip D built on B is merged with
    // base B.
    if (!tip_is_ours) {
      const auto base = old_head ? merge_base(repo, *old_head, *tip) : std::nullopt;
      if (base && !marker_exists(run.sync_dir, kImportPendingMarker) &&
          !marker_exists(run.sync_dir, kNoBaseMarker)) {
        // Both markers precede the merge, so an interrupted merge still leaves the import due, and
        // the base comes first so that import-pending never stands without it.
        write_marker(run.sync_dir, kBaseCommitMarker, oid_text(*base));
        write_marker(run.sync_dir, kImportPendingMarker, oid_text(*base));
      }
      retry.left_out = merge_fetched_branch(repo, *tip, config, signature, run.tree_limits).left_out;
      retry.merged_other_commits = true;
      const auto new_head = head_commit_id(repo);
      if (old_head && base && new_head && run.database)
        forget_seen_for_both_changed(repo, run.workdir, run.space_id, *base, *old_head, *new_head, *run.database);
    }
  }
  return retry;
}

PushRetry retry_rejected_push(git_repository* repo, const GitConfig& config, const std::optional<std::string>& token,
                              const GitNetwork& network, const PushRetryRun& run, const git_signature* signature) {
  PushRetry retry = catch_up_with_remote(repo, config, token, network, run, signature);
  // A second rejection is thrown to the caller, with the merge already made.
  push_branch(repo, config, token, network);
  return retry;
}

}  // namespace zelt::git_sync
