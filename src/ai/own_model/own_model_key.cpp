/*
 * Keeps the server's key in one keychain entry together with the address it belongs to. Storing
 * writes both as one JSON text, and reading gives the key back only after comparing the address.
 * The `_on_pool` functions run the same three operations through `run_blocking` and differ in what
 * they do with failures.
 */
#include "ai/own_model/own_model_key.h"

#include "core/core.h"
#include "core/error.h"
#include "dispatch/decode.h"
#include "git_sync/keychain_entries.h"

namespace zelt::ai {

namespace {

// The decoded form of the entry. Its member names must match those written in
// `store_own_model_key`, or saved keys no longer read back.
struct BoundKey {
  std::string base_url;
  std::string key;
  ZELT_RECORD(BoundKey, ZELT_FIELD(base_url), ZELT_FIELD(key))
};

}  // namespace

std::optional<std::string> read_own_model_key(Core& core, std::string_view address) {
  auto secret = git_sync::read_keychain_secret(core, kOwnModelKeyEntry);
  if (!secret) return std::nullopt;
  BoundKey bound;
  try {
    bound = decode::decode_text<BoundKey>(*secret);
  } catch (const std::exception&) {
    return std::nullopt;  // a bare token, or anything else that is no bound key
  }
  if (bound.base_url != address) return std::nullopt;
  // The explicit move is needed because a member of a local variable is not moved from by itself
  // on return.
  return std::move(bound.key);
}

void store_own_model_key(Core& core, std::string_view address, std::string_view key) {
  Json bound = Json::object();
  bound["base_url"] = std::string(address);
  bound["key"] = std::string(key);
  git_sync::write_keychain_secret(core, kOwnModelKeyEntry, dump_compact(bound));
}

void delete_own_model_key(Core& core) { git_sync::delete_keychain_secret(core, kOwnModelKeyEntry); }

std::optional<std::string> read_own_model_key_on_pool(Core& core, std::string_view address) {
  try {
    return core.run_blocking([&] { return read_own_model_key(core, address); });
  } catch (...) {
    return std::nullopt;
  }
}

void store_own_model_key_on_pool(Core& core, std::string_view address, std::string_view key) {
  // No handler here, unlike the other two: the caller must learn that the key was not stored
  // before it goes on to write the file.
  core.run_blocking([&] { store_own_model_key(core, address, key); });
}

void delete_own_model_key_on_pool(Core& core) {
  try {
    core.run_blocking([&] { delete_own_model_key(core); });
  } catch (...) {
    // A key that stays behind is bound to its address and read for no other.
  }
}

}  // namespace zelt::ai
