#pragma once
// What a sync does when git refuses the stored sign-in: renew a GitHub
// sign-in, ask the host whether the token still names an account, and decide
// between trying again now, later, giving up with a sentence, or treating the
// sign-in as dead (marked in git.json, token deleted). A personal space on a
// host that cannot be asked counts as dead at the first refusal: that is
// intended, the user signs in again.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr std::string_view kSignInStillWorksText =
    "The repository did not accept this sync. Your sign-in still works; Zelt tries again shortly.";
inline constexpr std::string_view kSingleSignOnText =
    "The host accepts this account but refuses the sync repository. Check that the account still has access to it; "
    "an organization may require single sign-on approval.";
inline constexpr std::string_view kKeepsRefusingText =
    "Needs your sign-in: the repository keeps refusing this laptop's sync, and the host could not confirm the stored "
    "sign-in.";

struct SignInDecision {
  enum class Kind {
    Retry,         // the sign-in was renewed: run once more with the new token
    TryLater,      // the error becomes kSignInStillWorksText
    Final,         // `text` replaces the error
    MarkRejected,  // mark_token_rejected; git's refusal stays the error
  };
  Kind kind = Kind::TryLater;
  std::string text;
  bool operator==(const SignInDecision&) const = default;
};

// After the first refusal of a run: a forced GitHub renewal, then the host's
// answer about the stored token. Blocks on the network (at most the renewal
// and one 10 s lookup); the caller must not hold the sync lock.
SignInDecision check_sign_in_after_refusal(Core& core, const std::filesystem::path& data_dir, const GitConfig& config);

// Counts one more refusal the host could not explain (SYNC_REFUSALS): the
// first two in a row try again later, the third and later end in
// kKeepsRefusingText.
SignInDecision note_sync_refusal(Core& core);

// After the retried run was refused again: the sentence that replaces git's
// refusal, or none when the sign-in was marked rejected. Counts no refusal.
std::optional<std::string> confirm_refusal_after_retry(Core& core, const std::filesystem::path& data_dir,
                                                       const std::filesystem::path& sync_dir,
                                                       const GitConfig& config);

// Sets `token_rejected_at` (now_iso) in the folder's git.json when its remote
// is byte-equal to `remote` (a failed save is ignored), and in every case
// forgets the remote's stored token.
void mark_token_rejected(Core& core, const std::filesystem::path& sync_dir, std::string_view remote);

}  // namespace zelt::git_sync
