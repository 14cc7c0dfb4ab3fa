/*
 * Fetches one branch from origin and reports the commit it points at. The old tracking reference
 * is deleted, libgit2 writes a new one through the refspec, and the result is read back from
 * there. A missing branch can show up as a fetch error or as a reference that never appeared; both
 * give none.
 */
#include "git_sync/remote/fetch.h"

#include "core/utf8_text.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/git_credentials.h"

namespace zelt::git_sync {

namespace {

// libgit2's and servers' ways of saying the branch is not there.
bool says_no_such_branch(std::string_view message) {
  const std::string m = ascii_lower(message);
  const auto has = [&](std::string_view part) { return m.find(part) != std::string::npos; };
  // The last test needs both words: "reference not found" counts as a missing branch, while
  // "repository not found" holds no "ref" and stays an error.
  return has("couldn't find remote ref") || has("could not find remote ref") || (has("not found") && has("ref"));
}

}  // namespace

void refuse_nul(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    throw AppError::other("data contained a nul byte that could not be represented as a string");
}

std::string local_branch_ref(const GitConfig& config) { return "refs/heads/" + config.branch; }
std::string tracking_branch_ref(const GitConfig& config) { return "refs/remotes/origin/" + config.branch; }

std::optional<git_oid> fetch_remote_branch(git_repository* repo, const GitConfig& config,
                                           const std::optional<std::string>& token, const GitNetwork& network) {
  // libgit2 takes these names as C strings, which would end at the NUL and name a shorter branch.
  refuse_nul(config.branch);
  const std::string tracking = tracking_branch_ref(config);
  {
    git_reference* raw = nullptr;
    if (git_reference_lookup(&raw, repo, tracking.c_str()) == 0) {
      const Reference stale(raw);
      // This removes the stored reference only; the handle itself is freed by `stale`.
      git_reference_delete(stale.get());
    }
  }

  git_remote* raw_remote = nullptr;
  check_git(git_remote_lookup(&raw_remote, repo, "origin"));
  const Remote remote(raw_remote);

  GitCredentialsState credentials{git_remote_url(remote.get()) ? git_remote_url(remote.get()) : "", config.username,
                                  token};
  git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
  options.download_tags = GIT_REMOTE_DOWNLOAD_TAGS_NONE;
  options.follow_redirects = GIT_REMOTE_REDIRECT_NONE;
  options.callbacks.credentials = git_credentials_callback;
  // libgit2 keeps a bare pointer, so `credentials` has to outlive the fetch.
  options.callbacks.payload = &credentials;
  // For the branch `main` this is `+refs/heads/main:refs/remotes/origin/main`. The plus accepts a
  // remote branch whose history was rewritten.
  const std::string refspec = "+refs/heads/" + config.branch + ":" + tracking;
  char* specs[] = {const_cast<char*>(refspec.c_str())};
  const git_strarray refspecs{specs, 1};

  {
    // Stays alive until the error below has been built, because the notes taken by the streams
    // vanish with it.
    const GitNetworkOperation operation(network.limits, network.ca_file, credentials.remote);
    const int rc = git_remote_fetch(remote.get(), &refspecs, &options, nullptr);
    if (rc < 0) {
      const git_error* error = git_error_last();
      if (error && error->message && says_no_such_branch(error->message)) return std::nullopt;
      throw last_git_error(rc);
    }
  }

  git_reference* raw = nullptr;
  if (git_reference_lookup(&raw, repo, tracking.c_str()) < 0) return std::nullopt;
  const Reference tip(raw);
  const git_oid* target = git_reference_target(tip.get());
  // A symbolic reference has no direct target, which libgit2 reports as null.
  if (!target) return std::nullopt;
  return *target;
}

}  // namespace zelt::git_sync
