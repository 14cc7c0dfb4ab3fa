/*
 * Reads, writes and deletes sign-in secrets through the core's secret store. Each of these gets
 * its entry from open_keychain_entry, which throws on a key that cannot name one. Reading and
 * deleting swallow that error, while writing passes it on to the caller.
 */
#include "git_sync/keychain_entries.h"

#include <atomic>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/log_target.h"

namespace zelt::git_sync {

namespace {

// Whether this core has already said that its keychain does not answer.
struct KeychainWarning {
  // Atomic because worker threads may fail to read at the same moment.
  std::atomic<bool> logged{false};
};

}  // namespace

std::string sign_in_keychain_service(const Core& core) { return core.config().identifier + ".sync"; }

platform::SecretEntry open_keychain_entry(const Core& core, std::string_view key) {
  if (!is_valid_utf8(key) || key.find('\0') != std::string_view::npos)
    throw AppError::keyring("the sign-in key is not text a keychain entry can be named by");
  // With the identifier `app`, the key `k` gives the service `app.sync` and the account `token:k`.
  return platform::SecretEntry{sign_in_keychain_service(core), "token:" + std::string(key)};
}

std::optional<std::string> read_keychain_secret(Core& core, std::string_view key) {
  platform::SecretEntry entry;
  try {
    entry = open_keychain_entry(core, key);
  } catch (const AppError&) {
    return std::nullopt;
  }
  platform::SecretLookup lookup = core.secrets().read(entry);
  // `exchange` hands back the old value, so among several failing reads only the one that gets
  // false logs. It runs only after a failure, so a good read does not use up the warning.
  if (lookup.failure && !core.state<KeychainWarning>().logged.exchange(true))
    core.log().warn(kGitSyncLogTarget, "sync: the keychain cannot be read, so no sign-in is found: {}",
                    *lookup.failure);
  return std::move(lookup.secret);
}

bool has_keychain_secret(Core& core, std::string_view key) { return read_keychain_secret(core, key).has_value(); }

void write_keychain_secret(Core& core, std::string_view key, std::string_view secret) {
  core.secrets().write(open_keychain_entry(core, key), secret);
}

void delete_keychain_secret(Core& core, std::string_view key) {
  try {
    core.secrets().remove(open_keychain_entry(core, key));
  } catch (...) {
    // A delete that fails leaves the entry; nobody is told.
  }
}

}  // namespace zelt::git_sync
