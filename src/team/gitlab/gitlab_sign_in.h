#pragma once
// Signing in to a GitLab server with a personal access token, and the account
// state of a server. A kept token covers every space whose repository lies on
// that server; signing in releases the spaces a refused sign-in had stopped.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// What the token is for: sending to and fetching from a team's project, or
// making projects and adding people (which needs the api scope).
enum class SignInNeed { Sync, Manage };

// The answer of the sign-in and of the account state.
struct GitlabAccount {
  std::string host;  // the server base
  std::optional<std::string> username;
  // "ok", "refused", "scope", "unknown" or "none".
  std::string state;
  // {"host", "username", "state"} in that order.
  Json to_json() const;
};

// Checks the trimmed token against the server of the typed address, keeps it
// in the keychain under the server's sign-in key, and then (reporting no
// failure once the token is kept) forgets a token kept for `remote` alone
// when it lies on that server, releases that server's spaces whose sign-in was
// refused, sets the refusal count back to 0 and lets every space retry.
// AppError: the address sentence, "Paste the token GitLab showed you.", the
// token check's sentence, "Keyring error: {}" or "Could not keep the token.".
// Call it from a command's task: the keychain and files are worked on the
// blocking pool.
GitlabAccount gitlab_sign_in(Core& core, std::string_view host, std::string_view token, SignInNeed need,
                             const std::optional<std::string>& remote);

// The state of the server's kept token for the need, without showing it: "none"
// without a request when nothing is kept. AppError only for the address.
GitlabAccount gitlab_account(Core& core, std::string_view host, SignInNeed need);

// Deletes the keychain entry kept under the remote's own address, so that the
// repository uses its server's sign-in from now on. Nothing for a repository
// on the GitHub web host or an address that is not https. Never fails.
void forget_remote_own_token(Core& core, std::string_view remote);

// For every sync folder whose git.json has a remote under the sign-in key and
// carries `token_rejected_at`: the mark goes and a host kind "other" becomes
// "gitlab". Other files are not touched. A file that cannot be saved is
// skipped.
void release_refused_spaces(Core& core, const std::filesystem::path& data_dir, std::string_view sign_in_key);

}  // namespace zelt::team
