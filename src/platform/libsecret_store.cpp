#include "platform/libsecret_store.h"

#include <libsecret/secret.h>

#include <string>

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::platform {

namespace {

// Matched by attributes alone, so that an entry is found whichever program
// wrote it with the same service and account.
const SecretSchema* sign_in_schema() {
  static const SecretSchema schema = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// D-Bus carries attribute values as UTF-8 strings without NUL; anything else
// would be cut or refused on the way and name another entry.
bool is_attribute_text(const std::string& text) {
  return is_valid_utf8(text) && text.find('\0') == std::string::npos;
}

bool is_usable(const SecretEntry& entry) {
  return is_attribute_text(entry.service) && is_attribute_text(entry.account);
}

// A call blocks on D-Bus, and may wait for the user to unlock the keychain:
// on the thread that runs the window's main loop it would freeze the window.
bool on_window_thread() { return g_main_context_is_owner(g_main_context_default()); }
constexpr const char* kWindowThread = "the keychain is not asked from the window's thread";

struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
  std::string message() const { return error && error->message ? error->message : "unknown failure"; }
};

}  // namespace

SecretLookup LibsecretStore::read(const SecretEntry& entry) {
  if (!is_usable(entry)) return {};
  if (on_window_thread()) return SecretLookup{std::nullopt, kWindowThread};
  ErrorHolder e;
  gchar* found = secret_password_lookup_sync(sign_in_schema(), nullptr, &e.error, "service", entry.service.c_str(),
                                             "account", entry.account.c_str(), nullptr);
  if (e.error) {
    if (found) secret_password_free(found);
    return SecretLookup{std::nullopt, e.message()};
  }
  if (!found) return {};
  SecretLookup lookup{std::string(found), std::nullopt};
  secret_password_free(found);
  return lookup;
}

void LibsecretStore::write(const SecretEntry& entry, std::string_view secret) {
  if (!is_usable(entry)) throw AppError::keyring("the entry's name is not text the keychain can hold");
  if (on_window_thread()) throw AppError::keyring(kWindowThread);
  const std::string text(secret);
  // The library takes the secret as a C string: a NUL would cut it short.
  if (!is_attribute_text(text)) throw AppError::keyring("the secret is not text the keychain can hold");
  const std::string label = entry.service + " " + entry.account;
  ErrorHolder e;
  gboolean stored = secret_password_store_sync(sign_in_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                               text.c_str(), nullptr, &e.error, "service", entry.service.c_str(),
                                               "account", entry.account.c_str(), nullptr);
  if (e.error) throw AppError::keyring(e.message());
  if (!stored) throw AppError::keyring("the keychain did not store the secret");
}

void LibsecretStore::remove(const SecretEntry& entry) {
  if (!is_usable(entry) || on_window_thread()) return;
  ErrorHolder e;
  secret_password_clear_sync(sign_in_schema(), nullptr, &e.error, "service", entry.service.c_str(), "account",
                             entry.account.c_str(), nullptr);
}

}  // namespace zelt::platform
