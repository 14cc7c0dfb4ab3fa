/*
 * Pins how a remote address turns into the keys its credentials are filed under, and when two
 * addresses mean the same repository. Three derivations run over one table of remotes, each with
 * its own idea of sameness: the sign-in key collapses a GitHub remote to its web host, the typed
 * key narrows it to one repository, and the GitLab key keeps only the server. Which host counts as
 * GitHub comes from the HostsConfig passed in, so the same address can give different keys under
 * different settings.
 */
#include "git_sync/sign_in_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelt::git_sync {
namespace {

using Key = std::optional<std::string>;

TEST(SignInKeysTest, KeysOfRemotes) {
  HostsConfig production;
  HostsConfig test_server;
  // Moves the GitHub web host to a local port. Under this config github.com is just another https
  // server, so the last case gets a GitLab key and no typed key.
  test_server.github_web = "https://127.0.0.1:4431/";
  struct Case {
    const HostsConfig* hosts;
    std::string remote;
    std::string sign_in_key;
    Key typed_key;
    Key gitlab_key;
  };
  const Case cases[] = {
      // Two addresses of one GitHub repository share the typed key and the GitHub key.
      {&production, " https://github.com/me/notes.git/ ", "https://github.com/", "typed:https://github.com/me/notes",
       std::nullopt},
      {&production, "https://github.com/me/notes/", "https://github.com/", "typed:https://github.com/me/notes",
       std::nullopt},
      {&production, "https://me@GitHub.com:443/me/notes.git.git", "https://github.com/",
       "typed:https://me@GitHub.com:443/me/notes", std::nullopt},
      // The "www." form is no GitHub key (though classify_host_kind says github).
      {&production, "https://www.github.com/me/notes", "https://www.github.com/me/notes", std::nullopt,
       std::nullopt},
      {&production, "https://github.com:8443/me/notes", "https://github.com:8443/me/notes", std::nullopt,
       "gitlab:https://github.com:8443/"},
      // ":443" written out is the same server; ":8443" another.
      {&production, "https://Git.Example.com:443/team/notes.git", "https://Git.Example.com:443/team/notes.git",
       std::nullopt, "gitlab:https://git.example.com/"},
      {&production, "https://git.example.com/team/notes.git", "https://git.example.com/team/notes.git", std::nullopt,
       "gitlab:https://git.example.com/"},
      {&production, "https://git.example.com:8443/team/notes.git", "https://git.example.com:8443/team/notes.git",
       std::nullopt, "gitlab:https://git.example.com:8443/"},
      // The scp form and plain http have no server key.
      {&production, "git@github.com:me/notes.git", "git@github.com:me/notes.git", std::nullopt, std::nullopt},
      {&production, "http://git.example.com/team/notes", "http://git.example.com/team/notes", std::nullopt,
       std::nullopt},
      // The test setting's port is part of the GitHub web host.
      {&test_server, "https://127.0.0.1:4431/me/notes.git", "https://127.0.0.1:4431/",
       "typed:https://127.0.0.1:4431/me/notes", std::nullopt},
      {&test_server, "https://127.0.0.1:4432/me/notes.git", "https://127.0.0.1:4432/me/notes.git", std::nullopt,
       "gitlab:https://127.0.0.1:4432/"},
      {&test_server, "https://www.127.0.0.1:4431/me/notes", "https://www.127.0.0.1:4431/me/notes", std::nullopt,
       std::nullopt},
      {&test_server, "https://github.com/me/notes", "https://github.com/me/notes", std::nullopt,
       "gitlab:https://github.com/"},
  };
  for (const auto& c : cases) {
    // A nullopt expectation means that the remote has no key of that kind; the sign-in key always
    // has a text.
    EXPECT_EQ(derive_sign_in_key(c.remote, *c.hosts), c.sign_in_key) << c.remote;
    EXPECT_EQ(derive_typed_token_key(c.remote, *c.hosts), c.typed_key) << c.remote;
    EXPECT_EQ(derive_gitlab_sign_in_key(c.remote, *c.hosts), c.gitlab_key) << c.remote;
  }
}

TEST(SignInKeysTest, GitlabKeysAndSameRepositories) {
  // However many slashes end the server address, none or two, the key ends in exactly one.
  EXPECT_EQ(format_gitlab_sign_in_key("https://gitlab.example.com"), "gitlab:https://gitlab.example.com/");
  EXPECT_EQ(format_gitlab_sign_in_key("https://gitlab.example.com//"), "gitlab:https://gitlab.example.com/");

  // The comparison ignores case in the path as well as the host, unlike the typed key, which keeps
  // it.
  EXPECT_TRUE(same_repository(" https://GitHub.com/Me/Notes.git/ ", "https://github.com/me/notes"));
  EXPECT_TRUE(same_repository("https://github.com/me/notes.git.git", "https://github.com/me/notes/"));
  EXPECT_FALSE(same_repository("https://github.com/me/notes", "https://github.com/me/other"));
  EXPECT_FALSE(same_repository("https://github.com/me/notes", "https://www.github.com/me/notes"));
}

}  // namespace
}  // namespace zelt::git_sync
