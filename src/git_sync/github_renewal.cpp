/*
 * Renews a stored GitHub sign-in and hands out the token to use. refresh_github_sign_in takes two
 * locks, reads the stored sign-in, decides whether it is due, asks the token endpoint and writes
 * the result back under the same remote. get_fresh_token runs that without force, drops the
 * outcome and then reads the token from storage, so the caller gets the new or the old one by the
 * same path.
 */
#include "git_sync/github_renewal.h"

#include <variant>

#include "core/core.h"
#include "core/error.h"
#include "core/time.h"
#include "git_sync/github_tokens.h"
#include "git_sync/log_target.h"
#include "git_sync/stored_sign_ins.h"
#include "sync/space/sync_lock.h"
#include "sync/tables/timestamps.h"

namespace zelt::git_sync {

RenewalOutcome refresh_github_sign_in(Core& core, const std::filesystem::path& data_dir, std::string_view remote,
                                      bool force) {
  std::optional<sync::SyncLockGuard> sync_lock;
  try {
    sync_lock.emplace(sync::try_begin_sync(core));
  } catch (const AppError&) {
    return force ? RenewalOutcome::unavailable("A sync is running") : RenewalOutcome::not_needed();
  }
  std::lock_guard refresh_lock(core.state<RefreshLock>().mutex);

  // Read only once both locks are held, so a caller that waited for another renewal sees the
  // sign-in that one stored, not the refresh token it has used.
  auto stored = read_stored_sign_in(core, data_dir, remote);
  if (!stored || !stored->refresh_token || !stored->client_id) return RenewalOutcome::not_needed();

  const SystemTime now = core.clock().now();
  const std::int64_t now_ms = unix_millis(now);
  if (!force) {
    // An expiry 3,600,000 ms ahead gives 3600 and is not due; 3,599,999 ms gives 3599 and is. A
    // missing or unreadable expiry is never due without force.
    auto expires = stored->expires_at ? sync::parse_rfc3339_millis(*stored->expires_at) : std::nullopt;
    // Whole seconds, truncated toward zero: a past expiry is due too.
    if (!expires || (*expires - now_ms) / 1000 >= kRenewWithinSeconds) return RenewalOutcome::not_needed();
  }
  // Applies to a forced renewal too: a refresh token whose known expiry has been reached is
  // refused without a request. An unknown expiry lets the attempt go on.
  if (stored->refresh_expires_at)
    if (auto refresh_expires = sync::parse_rfc3339_millis(*stored->refresh_expires_at);
        refresh_expires && *refresh_expires <= now_ms)
      return RenewalOutcome::refused("refresh_token_expired");

  TokenEndpointReply reply = request_github_token_refresh(core, *stored->client_id, *stored->refresh_token);
  if (!reply.answer) return RenewalOutcome::unavailable(std::move(reply.failure));
  auto parsed = parse_github_token_response(*reply.answer, *stored->client_id, now);
  if (auto* refusal = std::get_if<TokenRefusal>(&parsed)) return RenewalOutcome::refused(std::move(refusal->code));
  StoredSignIn renewed = std::get<StoredSignIn>(std::move(parsed));
  // An answer may bring no new refresh token. The parser then leaves the client id unset as well,
  // so both are carried over; without the pair the next renewal would stop at NotNeeded.
  if (!renewed.refresh_token) {
    renewed.refresh_token = stored->refresh_token;
    renewed.client_id = stored->client_id;
  }
  try {
    write_stored_sign_in(core, remote, renewed);
  } catch (const AppError& e) {
    core.log().warn(kGitSyncLogTarget, "sync: could not store the renewed sign-in: {}", e.display());
    return RenewalOutcome::refused("could_not_store");
  }
  core.log().debug(kGitSyncLogTarget, "sync: the GitHub sign-in was renewed");
  return RenewalOutcome::renewed();
}

std::optional<std::string> get_fresh_token(Core& core, const std::filesystem::path& data_dir, std::string_view remote) {
  try {
    refresh_github_sign_in(core, data_dir, remote, false);
  } catch (const std::exception&) {
    // The renewal is best effort; whatever is stored now is the answer.
  }
  return read_stored_token(core, data_dir, remote);
}

}  // namespace zelt::git_sync
