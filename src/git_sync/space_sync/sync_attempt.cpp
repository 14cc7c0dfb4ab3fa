/*
 * Turns a thrown sync error into a value that callers can inspect, then settles the case where git
 * refused the sign-in. The expected order is attempt_sync, then refused_sign_in, then
 * settle_refused_sign_in, which changes the same attempt in place and does not test for the
 * refusal itself.
 */
#include "git_sync/space_sync/sync_attempt.h"

#include "git_sync/sign_in_rejection.h"
#include "git_sync/space_sync/sign_in_refusal.h"
#include "git_sync/stored_sign_ins.h"

namespace zelt::git_sync {

bool SyncAttempt::refused_sign_in() const { return error && is_sign_in_rejection(error->display()); }

SyncAttempt attempt_sync(const std::function<SyncRunReport()>& run) {
  try {
    return SyncAttempt{run(), std::nullopt};
  } catch (...) {
    return SyncAttempt{std::nullopt, to_app_error(std::current_exception())};
  }
}

void settle_refused_sign_in(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                            const GitConfig& config,
                            const std::function<SyncAttempt(const std::optional<std::string>& token)>& retry,
                            SyncAttempt& attempt) {
  const SignInDecision decision = check_sign_in_after_refusal(core, data_dir, config);
  switch (decision.kind) {
    case SignInDecision::Kind::Retry:
      // The token is read again because the check may have renewed it. The retry overwrites the
      // whole attempt, so a success also clears the old error.
      attempt = retry(read_stored_token(core, data_dir, config.remote));
      if (attempt.refused_sign_in())
        if (auto text = confirm_refusal_after_retry(core, data_dir, sync_dir, config))
          attempt.error = AppError::other(std::move(*text));
      break;
    case SignInDecision::Kind::TryLater:
      attempt.error = AppError::other(std::string(kSignInStillWorksText));
      break;
    case SignInDecision::Kind::Final:
      attempt.error = AppError::other(decision.text);
      break;
    case SignInDecision::Kind::MarkRejected:
      // Git's own error stays in the attempt.
      mark_token_rejected(core, sync_dir, config.remote);
      break;
  }
}

}  // namespace zelt::git_sync
