/*
 * Finds out why git refused a stored sign-in and what the sync should do about it. The first
 * refusal goes through check_sign_in_after_refusal: renewal first, then the host lookup, and a
 * counter when neither gives an answer. A refusal of the retried run goes to
 * confirm_refusal_after_retry, which asks the host but renews nothing more. mark_token_rejected
 * ends a dead sign-in, so that later syncs are refused before they reach git.
 */
#include "git_sync/space_sync/sign_in_refusal.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/git_config_update.h"
#include "git_sync/github_renewal.h"
#include "git_sync/log_target.h"
#include "git_sync/space_sync/host_login.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_refusals.h"

namespace zelt::git_sync {

namespace {

using Kind = SignInDecision::Kind;

SignInDecision decide(Kind kind, std::string_view text = {}) { return SignInDecision{kind, std::string(text)}; }

}  // namespace

SignInDecision check_sign_in_after_refusal(Core& core, const std::filesystem::path& data_dir,
                                           const GitConfig& config) {
  const RenewalOutcome renewal = refresh_github_sign_in(core, data_dir, config.remote, true);
  switch (renewal.kind) {
    case RenewalOutcome::Kind::Renewed:
      return decide(Kind::Retry);
    case RenewalOutcome::Kind::Refused:
      core.log().warn(kGitSyncLogTarget, "sync: GitHub refused the refresh token ({})", renewal.text);
      return decide(Kind::MarkRejected);
    case RenewalOutcome::Kind::Unavailable:
      core.log().warn(kGitSyncLogTarget, "sync: could not renew the sign-in: {}", renewal.text);
      // A renewal that could not be made proves nothing about the sign-in, so the host is not
      // asked and the refusal is counted instead.
      return note_sync_refusal(core);
    // The one outcome that goes on to the host lookup, as the stored token is still the one git
    // refused.
    case RenewalOutcome::Kind::NotNeeded:
      break;
  }
  const auto token = read_stored_token(core, data_dir, config.remote);
  // With no token left there is nothing to ask the host about, and the user has to sign in again.
  if (!token) return decide(Kind::MarkRejected);
  switch (lookup_host_login(core, config.remote, effective_host_kind(core, config), *token)) {
    case HostLoginCheck::Confirmed:
      core.log().warn(kGitSyncLogTarget, "sync: git refused the sign-in but the host accepts the account");
      return decide(Kind::Final, kSingleSignOnText);
    case HostLoginCheck::Rejected:
      return decide(Kind::MarkRejected);
    case HostLoginCheck::Unclear:
      break;
  }
  return note_sync_refusal(core);
}

SignInDecision note_sync_refusal(Core& core) {
  // fetch_add returns the count before this refusal: 0 and 1 give TryLater, 2 and above give
  // Final. The count belongs to the core, not to one space, and stays up until
  // reset_sync_refusals.
  const std::uint32_t before = sync_refusals(core).fetch_add(1);
  if (before < 2) return decide(Kind::TryLater);
  return decide(Kind::Final, kKeepsRefusingText);
}

std::optional<std::string> confirm_refusal_after_retry(Core& core, const std::filesystem::path& data_dir,
                                                       const std::filesystem::path& sync_dir,
                                                       const GitConfig& config) {
  const auto token = read_stored_token(core, data_dir, config.remote);
  if (token) {
    switch (lookup_host_login(core, config.remote, effective_host_kind(core, config), *token)) {
      case HostLoginCheck::Confirmed:
        return std::string(kSingleSignOnText);
      // A retry follows a successful renewal, so a host that gives no clear answer does not
      // condemn the new token.
      case HostLoginCheck::Unclear:
        return std::string(kSignInStillWorksText);
      case HostLoginCheck::Rejected:
        break;
    }
  }
  // Reached when no token is stored or the host rejected it. The empty result leaves git's own
  // refusal as the error.
  mark_token_rejected(core, sync_dir, config.remote);
  return std::nullopt;
}

void mark_token_rejected(Core& core, const std::filesystem::path& sync_dir, std::string_view remote) {
  try {
    update_git_config(core, sync_dir, [&](GitConfig& config) {
      // This config is the one in git.json, not the caller's copy. The space may have been
      // connected to another address during the run, and the mark must not fall on that sign-in.
      if (config.remote != remote) return false;
      config.token_rejected_at = now_iso(core);
      return true;
    });
  } catch (const AppError& e) {
    core.log().warn(kGitSyncLogTarget, "sync: could not note the refused sign-in: {}", e.display());
  }
  // Stands after the handler, so a git.json that could not be updated does not keep the refused
  // token in use.
  forget_stored_token(core, remote);
}

}  // namespace zelt::git_sync
