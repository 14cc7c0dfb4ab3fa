// The keychain against a real Secret Service: scripts/test.sh runs a
// gnome-keyring-daemon of its own inside the tests' private D-Bus session and
// sets ZELT_TEST_KEYRING. Without that variable these tests do not run (they
// would touch the developer's own keyring); with it, a Secret Service that does
// not answer fails them.
#include "platform/libsecret_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "ai/own_model/own_model_key.h"
#include "core/error.h"
#include "git_sync/keychain_entries.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/test_core.h"

namespace zelt::platform {
namespace {

// A service name of this test alone, so that parallel test processes never
// see each other's entries.
std::string unique_service() {
  // The ".sync" ending is the one the core adds to its identifier. Tests that build a core cut
  // these 5 characters off again, so that both sides arrive at the same service name.
  std::random_device rd;
  return "dev.zelt.test." + std::to_string(rd()) + std::to_string(rd()) + ".sync";
}

// Error output is merged into the result, so a failing command shows its complaint in the text the
// tests print.
std::string run(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// The items the Secret Service itself finds for exactly these attributes
// (asked with gdbus, apart from libsecret).
std::vector<std::string> items_with(const std::string& service, const std::string& account) {
  // The attributes are a GVariant dictionary in single quotes inside a double-quoted shell
  // argument. Service and account are inserted without escaping, so they must not contain quotes
  // or characters special to the shell.
  std::string out = run("gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
                        "--method org.freedesktop.Secret.Service.SearchItems \"{'service': '" +
                        service + "', 'account': '" + account + "'}\"");
  std::vector<std::string> items;
  // Each match begins at the quote before an object path. With that quote at 2 and the closing one
  // at 10, the path starts at 3 and is 10 - 2 - 1 = 7 characters long. The search then resumes
  // just behind the opening quote.
  for (std::size_t at = out.find("'/org/freedesktop/secrets/collection/"); at != std::string::npos;
       at = out.find("'/org/freedesktop/secrets/collection/", at + 1))
    items.push_back(out.substr(at + 1, out.find('\'', at + 1) - at - 1));
  return items;
}

// Expects an object path as items_with returns it, and gives back the raw gdbus text, which the
// tests search for the attributes.
std::string attributes_of(const std::string& item) {
  return run("gdbus call --session --dest org.freedesktop.secrets --object-path " + item +
             " --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Item Attributes");
}

// Every test gets a fresh fixture and with it a new random service name, so entries left by one
// test cannot affect the next.
class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("ZELT_TEST_KEYRING"))
      GTEST_SKIP() << "runs inside scripts/test.sh, which starts a keychain of its own";
    // Reads an entry that was not written. A lookup tells "nothing stored" (no secret, no failure)
    // from "could not ask" (a failure), and only the latter stops the test here, before its body
    // runs.
    SecretLookup probe = store.read({service, "token:probe"});
    ASSERT_FALSE(probe.failure) << "no Secret Service answers: " << *probe.failure;
  }

  LibsecretStore store;
  std::string service = unique_service();
};

TEST_F(KeychainTest, StoresReplacesReadsAndDeletes) {
  const SecretEntry entry{service, "token:https://github.com/"};
  EXPECT_EQ(store.read(entry).secret, std::nullopt);
  EXPECT_TRUE(items_with(service, entry.account).empty());

  store.write(entry, "gho_first");
  EXPECT_EQ(store.read(entry).secret, "gho_first");
  auto items = items_with(service, entry.account);
  // Counts through the independent gdbus query, since reading through the store alone would not
  // reveal duplicates.
  ASSERT_EQ(items.size(), 1u);
  const std::string attributes = attributes_of(items[0]);
  EXPECT_NE(attributes.find("'service': '" + service + "'"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("'account': 'token:https://github.com/'"), std::string::npos) << attributes;

  store.write(entry, R"({"token":"gho_second","refresh_token":"ghr_x"})");
  EXPECT_EQ(store.read(entry).secret, R"({"token":"gho_second","refresh_token":"ghr_x"})");
  // Writing again replaces the value; a second item with the same attributes would make it unclear
  // which one a read returns.
  EXPECT_EQ(items_with(service, entry.account).size(), 1u);

  // Another account of the service is another entry.
  const SecretEntry other{service, "token:typed:https://github.com/me/notes"};
  EXPECT_EQ(store.read(other).secret, std::nullopt);
  store.write(other, "typed");
  store.remove(entry);
  EXPECT_EQ(store.read(entry).secret, std::nullopt);
  // After a removal the entry is simply absent, which must not be reported as a failure of the
  // keychain.
  EXPECT_FALSE(store.read(entry).failure);
  EXPECT_TRUE(items_with(service, entry.account).empty());
  EXPECT_EQ(store.read(other).secret, "typed");
  store.remove(other);
  store.remove(other);  // a missing entry is no failure
  EXPECT_EQ(store.read(other).secret, std::nullopt);
}

// An empty secret must come back as a present but empty value, because a missing entry is reported
// as nullopt and the two would otherwise look alike.
TEST_F(KeychainTest, AnEmptySecretIsASecret) {
  const SecretEntry entry{service, "token:empty"};
  store.write(entry, "");
  auto read = store.read(entry);
  ASSERT_TRUE(read.secret.has_value());
  EXPECT_EQ(*read.secret, "");
  store.remove(entry);
}

TEST_F(KeychainTest, WhatCannotBeNamedOrHeldIsRefused) {
  // The explicit length 9 keeps the NUL and the "b" in the string; built from the literal alone it
  // would end after "token:a". The byte \xff in the next case is not valid UTF-8.
  EXPECT_THROW(store.write({service, std::string("token:a\0b", 9)}, "x"), AppError);
  EXPECT_THROW(store.write({service, "token:\xff"}, "x"), AppError);
  EXPECT_THROW(store.write({service, "token:nul"}, std::string("a\0b", 3)), AppError);
  // Reading under such a name does not throw, unlike writing; it just finds no secret.
  EXPECT_EQ(store.read({service, "token:\xff"}).secret, std::nullopt);
  // Shows that the name with the NUL was not cut short and stored as "token:a".
  EXPECT_TRUE(items_with(service, "token:a").empty());
}

// The core's entries: service "<identifier>.sync", account "token:<key>".
TEST_F(KeychainTest, TheCoresSignInEntriesCarryTheServiceAndAccount) {
  testing::TempDir dir;
  CoreDeps deps;
  deps.paths = std::make_shared<FixedAppPaths>(dir.path());
  // Removes ".sync" because the core appends it itself; the ASSERT below stops the test if the two
  // names do not meet.
  deps.config.identifier = service.substr(0, service.size() - 5);
  Core core(with_linux_seams(std::move(deps)));
  ASSERT_EQ(git_sync::sign_in_keychain_service(core), service);

  git_sync::write_keychain_secret(core, "gitlab:https://gitlab.example.com/", "glpat-x");
  EXPECT_EQ(git_sync::read_keychain_secret(core, "gitlab:https://gitlab.example.com/"), "glpat-x");
  // The core was given the key without "token:"; the prefix is part of the stored account, so the
  // direct query has to include it.
  EXPECT_EQ(items_with(service, "token:gitlab:https://gitlab.example.com/").size(), 1u);
  git_sync::delete_keychain_secret(core, "gitlab:https://gitlab.example.com/");
  EXPECT_FALSE(git_sync::has_keychain_secret(core, "gitlab:https://gitlab.example.com/"));
  EXPECT_TRUE(items_with(service, "token:gitlab:https://gitlab.example.com/").empty());
}

// The own model's key: one entry "token:own-model", bound to its address.
TEST_F(KeychainTest, TheOwnModelKeyIsStoredReadForItsAddressAndDeleted) {
  testing::TempDir dir;
  CoreDeps deps;
  deps.paths = std::make_shared<FixedAppPaths>(dir.path());
  deps.config.identifier = service.substr(0, service.size() - 5);
  Core core(with_linux_seams(std::move(deps)));
  const std::string address = "http://localhost:8080/v1";

  ai::store_own_model_key(core, address, "sk-own");
  EXPECT_EQ(ai::read_own_model_key(core, address), "sk-own");
  // The address is compared as written: even a trailing slash makes it another address, and the
  // key is withheld.
  EXPECT_EQ(ai::read_own_model_key(core, address + "/"), std::nullopt);
  // The address is stored inside the secret next to the key, which is what lets a read refuse a
  // key saved for a different server.
  EXPECT_EQ(store.read({service, "token:own-model"}).secret,
            R"({"base_url":"http://localhost:8080/v1","key":"sk-own"})");
  EXPECT_EQ(items_with(service, "token:own-model").size(), 1u);

  // Deleting takes no address, as there is a single entry whichever address it was saved for.
  ai::delete_own_model_key(core);
  EXPECT_EQ(ai::read_own_model_key(core, address), std::nullopt);
  EXPECT_TRUE(items_with(service, "token:own-model").empty());
}

}  // namespace
}  // namespace zelt::platform
