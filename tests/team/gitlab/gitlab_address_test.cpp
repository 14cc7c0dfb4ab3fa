/*
 * Checks how text becomes a GitLab server's base address, meaning https, the host, and the port
 * when it is not the default one, with no slash at the end. Typed text is either normalized or
 * refused with a sentence; a helper turns the thrown error into a string, so both outcomes sit in
 * one table. The address of a repository gives its server's base or nothing, without a sentence.
 */
#include "git_sync/gitlab/gitlab_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "git_sync/remotes.h"

namespace zelt::team {
namespace {

const std::string kNotAnAddress =
    "That is not a GitLab address. It looks like https://gitlab.com or https://gitlab.example.com";
const std::string kHttpsOnly =
    "Zelt signs in to GitLab over https only: a token sent over http could be read by anyone on the network.";
const std::string kTokenField = "Put the token in the token field, not in the address.";
const std::string kAddressOnly = "Type the GitLab server's address only, like https://gitlab.example.com";
const std::string kPlainLetters =
    "Type the server's name in plain letters, as it appears in the address bar on GitLab.";

// The base, or the refusal's sentence.
std::string normalized(const std::string& typed, const HostsConfig& hosts = HostsConfig{}) {
  // The "refused: " in front of a sentence keeps it from being mistaken for a base when the two
  // are compared as plain strings.
  try {
    return git_sync::normalize_gitlab_address(typed, hosts);
  } catch (const AppError& e) {
    return "refused: " + e.display();
  }
}

TEST(GitlabAddressTest, TypedAddressesBecomeServerBases) {
  struct Case {
    std::string typed;
    std::string answer;  // a base, or "refused: " and the sentence
  };
  // Traced on " GitLab.Example.COM:443/ ": spaces and the end slash go, the letters become small,
  // https is assumed and 443 is dropped as the default port, while 8443 would stay. Wide and
  // no-break spaces are trimmed as well. Spellings that a URL parser would rewrite, such as
  // 0x7f.1, [0:0::1] or port 0443, are refused instead of being changed silently.
  const std::vector<Case> cases = {
      {"", "https://gitlab.com"},
      {" \t\n", "https://gitlab.com"},
      {"/", "https://gitlab.com"},
      {"gitlab.example.com/", "https://gitlab.example.com"},
      {" GitLab.Example.COM:443/ ", "https://gitlab.example.com"},
      {"HTTPS://GitLab.Example.COM:443", "https://gitlab.example.com"},
      {"\u00a0gitlab.example.com//\u3000", "https://gitlab.example.com"},
      {"gitlab.example.com:8443", "https://gitlab.example.com:8443"},
      {"https://10.1.2.3:8443/", "https://10.1.2.3:8443"},
      {"[::1]:8443", "https://[::1]:8443"},
      {"https://[::1]", "https://[::1]"},
      {"http://gitlab.example.com", "refused: " + kHttpsOnly},
      {"ftp://gitlab.example.com", "refused: " + kHttpsOnly},
      {"u@gitlab.example.com", "refused: " + kTokenField},
      {"u:p@gitlab.example.com", "refused: " + kTokenField},
      {"https://:glpat-x@gitlab.example.com", "refused: " + kTokenField},
      {"gitlab.example.com/group", "refused: " + kAddressOnly},
      {"gitlab.example.com/group/project.git/", "refused: " + kAddressOnly},
      {"gitlab.example.com?x", "refused: " + kAddressOnly},
      {"gitlab.example.com?", "refused: " + kAddressOnly},
      {"gitlab.example.com#x", "refused: " + kAddressOnly},
      {"b\u00fccher.example", "refused: " + kPlainLetters},
      {"gitlab%2Eexample.com", "refused: " + kPlainLetters},
      {"0x7f.1", "refused: " + kPlainLetters},
      {"[0:0::1]", "refused: " + kPlainLetters},
      {"gitlab.example.com:0443", "refused: " + kPlainLetters},
      // "https://" loses its slashes to the first step and reads as a server named "https".
      {"https://", "refused: " + kPlainLetters},
      {"gitlab.example.com:99999", "refused: " + kNotAnAddress},
      {"gitlab example.com", "refused: " + kNotAnAddress},
      {"https://:443", "refused: " + kNotAnAddress},
  };
  // The brackets make leading and trailing blanks visible when a case fails.
  for (const auto& c : cases) EXPECT_EQ(normalized(c.typed), c.answer) << "typed: [" << c.typed << "]";
}

TEST(GitlabAddressTest, ThePublicServerComesFromTheHostsSetting) {
  HostsConfig hosts;
  // The slash at the end is deliberate input: the setting is cleaned like a typed address, and the
  // result also replaces gitlab.com in the refusal's example.
  hosts.gitlab = "https://127.0.0.1:4432/";
  EXPECT_EQ(normalized("", hosts), "https://127.0.0.1:4432");
  // Port 99999 is above 65535, the highest there is.
  EXPECT_EQ(normalized("nowhere:99999", hosts),
            "refused: That is not a GitLab address. It looks like https://127.0.0.1:4432 or https://gitlab.example.com");
}

TEST(GitlabAddressTest, ShortNameDropsTheScheme) {
  // The port is part of the short name, so two servers on one host stay distinguishable.
  EXPECT_EQ(git_sync::gitlab_short_name("https://gitlab.example.com:8443"), "gitlab.example.com:8443");
  EXPECT_EQ(git_sync::gitlab_short_name("https://gitlab.com"), "gitlab.com");
}

TEST(GitlabAddressTest, RepositoryAddressesNameTheirServer) {
  struct Case {
    std::string remote;
    std::optional<std::string> base;
  };
  // Unlike typed addresses, these may carry a user, a password and a path, which are all dropped.
  // Only https gives a base: http, ssh and the git@host:path form give nothing, and neither does
  // an https address with an empty host.
  const std::vector<Case> cases = {
      {" https://me:pw@GitLab.Example.COM:443/group/project.git ", "https://gitlab.example.com"},
      {"HTTPS://gitlab.example.com:8443/group/project", "https://gitlab.example.com:8443"},
      {"https://gitlab.example.com", "https://gitlab.example.com"},
      {"http://gitlab.example.com/group/project.git", std::nullopt},
      {"git@gitlab.example.com:group/project.git", std::nullopt},
      {"ssh://git@gitlab.example.com/group/project.git", std::nullopt},
      {"https:///group/project", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(git_sync::derive_gitlab_base_url(c.remote), c.base) << c.remote;
}

}  // namespace
}  // namespace zelt::team
