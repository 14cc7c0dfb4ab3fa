/*
 * Stores a typed token in the keychain under the key derived for typed tokens, or under the
 * sign-in key when the remote has none.
 */
#include "git_sync/connect/typed_token.h"

#include "core/core.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"

namespace zelt::git_sync {

void store_typed_token(Core& core, std::string_view remote, std::string_view token) {
  const auto& hosts = core.config().hosts;
  const auto typed = derive_typed_token_key(remote, hosts);
  write_keychain_secret(core, typed ? *typed : derive_sign_in_key(remote, hosts), token);
}

}  // namespace zelt::git_sync
