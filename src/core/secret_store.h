#pragma once
// The desktop keychain: the only place where tokens for git hosts are kept.
// Production implements it over the Secret Service (src/platform); tests keep
// one in memory per core, so that two cores are two computers with two
// keychains. Every call may block on the keychain: call it from worker threads
// only, never from the window's thread.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::platform {

// Names one entry: the service it belongs to and the account within it.
struct SecretEntry {
  std::string service;
  std::string account;
};

struct SecretLookup {
  // The entry's secret; none when there is no entry or it could not be read.
  std::optional<std::string> secret;
  // Set, with the keychain library's own message, when the keychain could not
  // be asked at all (no Secret Service, a refused call). Never holds a secret.
  std::optional<std::string> failure;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Every failure reads as no secret (and is described in `failure`).
  virtual SecretLookup read(const SecretEntry& entry) = 0;
  // Creates the entry or replaces its secret. Throws AppError Keyring
  // ("Keyring error: {}") with the library's message.
  virtual void write(const SecretEntry& entry, std::string_view secret) = 0;
  // Removes the entry; every failure, a missing entry included, is ignored.
  virtual void remove(const SecretEntry& entry) = 0;
};

}  // namespace zelt::platform
