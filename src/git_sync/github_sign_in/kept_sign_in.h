#pragma once
// The GitHub sign-in in the keychain: keeping the pending one there, and
// which account the kept one belongs to. Run on a command's task; keychain
// reads and renewals go to the blocking pool.
#include <optional>
#include <string>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Stores the pending sign-in under the GitHub sign-in key, then sets the
// refusal count back, clears the "no longer accepted" marks of the spaces on
// GitHub and has every space retried at the next pass. Without a pending one
// but with a stored one only the retry happens. AppError Other "The GitHub
// sign-in did not finish. Sign in again." with neither; AppError Keyring when
// the keychain refuses (the pending sign-in is then gone).
void keep_github_sign_in(Core& core);

// The login of the stored GitHub sign-in (renewed first when due); none
// without one, and when GitHub does not accept it or cannot be asked.
// AppError only when the application-data directory is unknown.
std::optional<std::string> kept_github_login(Core& core);

}  // namespace zelt::git_sync
