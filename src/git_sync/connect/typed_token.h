#pragma once
// Keeping a token the user typed for one repository. It lives only in the
// keychain: a repository on the GitHub web host keeps it under its typed key,
// so that it never replaces the account's one GitHub sign-in; any other
// repository under its own sign-in key. Blocks on the keychain.
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Throws AppError Keyring when the keychain refuses.
void store_typed_token(Core& core, std::string_view remote, std::string_view token);

}  // namespace zelt::git_sync
