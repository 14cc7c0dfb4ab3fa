#pragma once
// Renewing a GitHub sign-in before anyone uses it: when the stored access
// token runs out within the hour, GitHub's refresh-token grant gives a new one
// and the renewed sign-in replaces the stored one. Blocking: callers are
// worker threads (a blocking worker or the sync thread).
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct RenewalOutcome {
  enum class Kind {
    // Nothing was sent: no sign-in, nothing to renew with, not due yet, or a
    // sync is running and the renewal was not forced.
    NotNeeded = 0,
    // A new token was obtained and stored.
    Renewed = 1,
    // The sign-in cannot be renewed; `text` is the code: "refresh_token_expired",
    // GitHub's error code, "no_access_token" or "could_not_store".
    Refused = 2,
    // The attempt could not be made or got no answer; `text` is the message:
    // "A sync is running", or the request's failure.
    Unavailable = 3,
  };
  Kind kind = Kind::NotNeeded;
  std::string text;

  static RenewalOutcome not_needed() { return {Kind::NotNeeded, ""}; }
  static RenewalOutcome renewed() { return {Kind::Renewed, ""}; }
  static RenewalOutcome refused(std::string code) { return {Kind::Refused, std::move(code)}; }
  static RenewalOutcome unavailable(std::string message) { return {Kind::Unavailable, std::move(message)}; }
  bool operator==(const RenewalOutcome&) const = default;
};

// `REFRESH_LOCK` (one per core, in Core::state): held for a whole renewal,
// after the sync lock; it guards nothing but the renewal itself.
struct RefreshLock {
  std::mutex mutex;
};

// How long before its expiry a token is renewed.
inline constexpr long long kRenewWithinSeconds = 3600;

// One renewal attempt for the remote's stored sign-in. Takes the sync lock
// without waiting (held: NotNeeded, or with `force` Unavailable "A sync is
// running"), then REFRESH_LOCK. Without `force` only a sign-in whose
// `expires_at` lies less than an hour ahead is renewed. The current time comes
// from the core's clock, once.
RenewalOutcome refresh_github_sign_in(Core& core, const std::filesystem::path& data_dir, std::string_view remote,
                                      bool force);

// The token to use for the remote: a renewal without force (its outcome
// ignored), then read_stored_token. Never fails because of the renewal.
std::optional<std::string> get_fresh_token(Core& core, const std::filesystem::path& data_dir, std::string_view remote);

}  // namespace zelt::git_sync
