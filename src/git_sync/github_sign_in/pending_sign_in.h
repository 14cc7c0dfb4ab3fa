#pragma once
// The GitHub sign-in that the device flow has just produced, held in memory
// until a command keeps it in the keychain (or stores it on the way while
// connecting, relinking or joining). At most one is pending: a newer one
// replaces the older. The lock is held only for the swap or copy itself,
// never across network or keychain work.
#include <optional>
#include <string>

#include "git_sync/stored_sign_in.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct PendingGithubSignIn {
  std::string login;
  StoredSignIn sign_in;
  bool operator==(const PendingGithubSignIn&) const = default;
};

// Replaces whatever is pending.
void set_pending_github_sign_in(Core& core, PendingGithubSignIn pending);
// Takes the pending sign-in out; nothing is pending afterwards.
std::optional<PendingGithubSignIn> take_pending_github_sign_in(Core& core);
// A copy; the sign-in stays pending.
std::optional<PendingGithubSignIn> peek_pending_github_sign_in(Core& core);
// Nothing is pending afterwards.
void clear_pending_github_sign_in(Core& core);

}  // namespace zelt::git_sync
