/*
 * Moves a pending GitHub sign-in into storage and tells which account the stored one belongs to.
 * Both functions use the GitHub web address as the storage key, the same one read_github_token
 * uses, so they all see one sign-in. Storage work runs on the blocking pool.
 */
#include "git_sync/github_sign_in/kept_sign_in.h"

#include <exception>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/github_sign_in/github_account.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/hosts.h"
#include "git_sync/rejected_sign_in_marks.h"
#include "git_sync/sign_in_retry.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/github/github_token.h"

namespace zelt::git_sync {

void keep_github_sign_in(Core& core) {
  const auto data_dir = resolve_app_data_dir(core);
  const std::string key = github_web_address(core.config().hosts);
  auto pending = take_pending_github_sign_in(core);
  if (!pending) {
    // Nothing pending is still fine when a sign-in is stored, as on a second call after a
    // successful one: the spaces are then only asked to retry.
    const auto stored = core.run_blocking([&] { return read_stored_sign_in(core, data_dir, key); });
    if (!stored) throw AppError::other("The GitHub sign-in did not finish. Sign in again.");
    retry_spaces_after_sign_in(core);
    return;
  }
  // Written first: if this throws, the refusal count and the marks stay as they were.
  core.run_blocking([&] { write_stored_sign_in(core, key, pending->sign_in); });
  reset_sync_refusals(core);
  // Also asks every space to be retried at the next pass.
  core.run_blocking([&] { clear_rejected_sign_in_marks(core, data_dir, key); });
}

std::optional<std::string> kept_github_login(Core& core) {
  const auto data_dir = resolve_app_data_dir(core);
  const std::string key = github_web_address(core.config().hosts);
  std::optional<StoredSignIn> stored;
  try {
    stored = core.run_blocking([&] { return read_stored_sign_in(core, data_dir, key); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!stored) return std::nullopt;
  // May renew the sign-in, so the token is fetched anew instead of being taken from the copy read
  // above, which only shows that one exists.
  const auto token = read_github_token(core, data_dir);
  if (!token) return std::nullopt;
  try {
    return fetch_github_login(core, *token);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zelt::git_sync
