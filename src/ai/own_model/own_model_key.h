#pragma once
// The own model server's key in the keychain: the entry "own-model" of the
// sign-in service, holding the compact JSON {"base_url": ..., "key": ...}, so
// that a key is only ever given back for the address it was saved for. Each
// call blocks on the keychain: run it on the blocking pool. The key is never
// logged, written to a file or put in a command result.
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::ai {

inline constexpr std::string_view kOwnModelKeyEntry = "own-model";

// The key saved for exactly this address (byte for byte); none when there is
// none, it cannot be read, it is no bound key, or it belongs to another address.
std::optional<std::string> read_own_model_key(Core& core, std::string_view address);
// Saves the key bound to the address. Throws AppError Keyring.
void store_own_model_key(Core& core, std::string_view address, std::string_view key);
// Removes the entry; every failure is ignored.
void delete_own_model_key(Core& core);

// The same three from a command's own task: each runs on the blocking pool and
// is awaited. A read whose task fails counts as no key, a failed delete is
// ignored; a store throws what its task threw (the keychain's AppError, or
// whatever else ended the task).
std::optional<std::string> read_own_model_key_on_pool(Core& core, std::string_view address);
void store_own_model_key_on_pool(Core& core, std::string_view address, std::string_view key);
void delete_own_model_key_on_pool(Core& core);

}  // namespace zelt::ai
