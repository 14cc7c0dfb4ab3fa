#include "git_sync/connect/remote_address.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace zelt::git_sync {
namespace {

constexpr const char* kHttpText =
    "Zelt syncs over https only: this address starts with http://, which would send your token unprotected. Use the "
    "https:// address.";
constexpr const char* kNotWebText =
    "Zelt syncs over https only. Paste the repository's https:// address on GitLab or GitHub. A shared folder is no "
    "longer a place a space can sync through.";
constexpr const char* kSecretText = "Put the token in the token field, not in the address.";

TEST(CheckRemoteAddressTest, HttpsOnlyAndNoSecretInTheAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://gitlab.example.com/team/notes.git", ""},
      {"  HTTPS://github.com/me/notes  ", ""},
      {"https://oauth2@gitlab.example.com/team/notes.git", ""},  // a user name alone
      {"https://gitlab.example.com/team/notes.git?ref=a:b@c", ""},
      {"http://github.com/me/notes", kHttpText},
      {" HTTP://github.com/me/notes", kHttpText},
      {"hTtP://", kHttpText},
      {"/srv/zelt/notes.git", kNotWebText},
      {"git@github.com:me/notes.git", kNotWebText},
      {"", kNotWebText},
      {"https://me:ghp_secret@github.com/me/notes.git", kSecretText},
      {"https://me:@github.com/me/notes.git", kSecretText},
      {"https://a@b:c@github.com/me/notes.git", kSecretText},
  };
  for (const auto& [address, error] : cases) {
    std::string got;
    try {
      check_remote_address(address);
    } catch (const AppError& e) {
      got = e.display();
    }
    EXPECT_EQ(got, error) << address;
  }
}

}  // namespace
}  // namespace zelt::git_sync
