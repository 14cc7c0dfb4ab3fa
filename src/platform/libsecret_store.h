#pragma once
// The keychain of production: the desktop's Secret Service (gnome-keyring,
// KWallet, ...) through libsecret, in its default collection. Items carry the
// string attributes "service" and "account".
#include "core/secret_store.h"

namespace zelt::platform {

// Each call is one synchronous D-Bus exchange; nothing is asked before the
// first call.
class LibsecretStore : public SecretStore {
 public:
  SecretLookup read(const SecretEntry& entry) override;
  void write(const SecretEntry& entry, std::string_view secret) override;
  void remove(const SecretEntry& entry) override;
};

}  // namespace zelt::platform
