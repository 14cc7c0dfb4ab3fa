#pragma once
// The keychain entries of the git hosts' sign-ins: service
// `SIGN_IN_KEYCHAIN_SERVICE` (the configured identifier followed by ".sync"),
// account "token:" followed by a sign-in key, the secret as UTF-8 text. Each
// operation opens the entry, acts and lets it go. They block on the keychain:
// callers are worker threads. No key or secret is ever logged.
#include <optional>
#include <string>
#include <string_view>

#include "core/secret_store.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// `SIGN_IN_KEYCHAIN_SERVICE` of this core.
std::string sign_in_keychain_service(const Core& core);

// The entry of a sign-in key, or AppError Keyring when the key is no text a
// keychain can name (not UTF-8, or holding NUL).
platform::SecretEntry open_keychain_entry(const Core& core, std::string_view key);

// The secret, or none on any failure (no entry, access refused, no keychain).
// The first time the keychain cannot be asked at all, one warning is logged.
std::optional<std::string> read_keychain_secret(Core& core, std::string_view key);
// Whether read_keychain_secret would give a secret.
bool has_keychain_secret(Core& core, std::string_view key);
// Creates or replaces the entry. Throws AppError Keyring ("Keyring error: {}").
void write_keychain_secret(Core& core, std::string_view key, std::string_view secret);
// Removes the entry; every failure, a missing entry included, is ignored.
void delete_keychain_secret(Core& core, std::string_view key);

}  // namespace zelt::git_sync
