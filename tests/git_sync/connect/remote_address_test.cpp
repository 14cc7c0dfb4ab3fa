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
constexpr const char* kReadApartText =
    "This address could be read as naming a second server. Paste the repository's plain https:// address: a server "
    "name of letters, digits, dots and hyphens, and no ?, # or \\ in it.";

TEST(CheckRemoteAddressTest, HttpsOnlyAndNoSecretInTheAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://gitlab.example.com/team/notes.git", ""},
      {"  HTTPS://github.com/me/notes  ", ""},
      {"https://oauth2@gitlab.example.com/team/notes.git", ""},  // a user name alone
      {"https://[::1]:4431/team/notes.git", ""},
      {"https://github.com:443/me/notes", ""},
      {"http://github.com/me/notes", kHttpText},
      {" HTTP://github.com/me/notes", kHttpText},
      {"hTtP://", kHttpText},
      {"/srv/zelt/notes.git", kNotWebText},
      {"git@github.com:me/notes.git", kNotWebText},
      {"", kNotWebText},
      {"https://me:ghp_secret@github.com/me/notes.git", kSecretText},
      {"https://me:@github.com/me/notes.git", kSecretText},
      {"https://a@b:c@github.com/me/notes.git", kSecretText},
      // Addresses in which readers see different servers, or that a reader rewrites.
      {"https://gitlab.example.com/team/notes.git?ref=a:b@c", kReadApartText},
      {"https://evil.example?@github.com/owner/zelt-team-x.git", kReadApartText},
      {"https://gitlab.example.com#@evil.example/team/notes.git", kReadApartText},
      {"https://evil.example\\@github.com/owner/notes.git", kReadApartText},
      {"https://a@b@github.com/me/notes.git", kReadApartText},
      {"https://me%40x@github.com/me/notes.git", kReadApartText},
      {"https:///github.com/me/notes.git", kReadApartText},
      {"https://github.com:/me/notes.git", kReadApartText},
      {"https://github.com/me/../notes.git", kReadApartText},
      {"https://%67ithub.com/me/notes.git", kReadApartText},
      {"https://0x7f.1/me/notes.git", kReadApartText},
      {"https://[::ffff:127.0.0.1]/me/notes.git", kReadApartText},
      {"https://git_lab.example/me/notes.git", kReadApartText},
      {"https://b\xC3\xBC" "cher.de/me/notes.git", kReadApartText},
      {"https://\xEF\xBD\x87ithub.com/me/notes.git", kReadApartText},  // a fullwidth letter
      {"https://github\xE3\x80\x82" "com/me/notes.git", kReadApartText},  // an ideographic full stop
      {"https://git hub.com/me/notes.git", kReadApartText},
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
