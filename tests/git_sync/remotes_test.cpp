#include "git_sync/remotes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "git_sync/hosts.h"

namespace zelt::git_sync {
namespace {

HostsConfig test_hosts(const std::string& github_web) {
  HostsConfig hosts;
  hosts.github_web = github_web;
  return hosts;
}

TEST(RemotesTest, HostKinds) {
  struct Case {
    std::string github_web, remote, kind;
  };
  const std::string production = "https://github.com/";
  const std::string test_server = "https://127.0.0.1:4431/";
  const Case cases[] = {
      {production, "  HTTPS://me:secret@Code.GitLab.example:8443/team/notes.git ", "gitlab"},
      {production, "https://me@github.com:443/me/notes.git", "github"},
      // Without a port of its own, the setting names the host on any port.
      {production, "https://github.com:8443/me/notes", "github"},
      {production, "https://www.github.com/me/notes", "github"},
      {production, "http://GITHUB.COM/me/notes", "github"},
      {production, "https://github.com.evil.example/me/notes", "other"},
      {production, "git@github.com:me/notes.git", "share"},
      {production, "/mnt/share/notes", "share"},
      {production, "https://git.example.com/me/notes.git", "other"},
      {production, "", "share"},
      // With a port, host and port must both match.
      {test_server, "https://127.0.0.1:4431/me/notes", "github"},
      {test_server, "https://me@127.0.0.1:4431/me/notes.git", "github"},
      {test_server, "https://127.0.0.1:4432/me/notes", "other"},
      {test_server, "https://127.0.0.1/me/notes", "other"},
      {test_server, "https://github.com/me/notes", "other"},
      // An address read as naming two servers names GitHub for no one.
      {production, "https://evil.example?@github.com/me/zelt-team-x.git", "other"},
      {production, "https://evil.example\\@github.com/me/zelt-team-x.git", "other"},
      {production, "https://github.com#@evil.example/me/notes", "other"},
      {production, "https://%67ithub.com/me/notes", "other"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_host_kind(c.remote, test_hosts(c.github_web)), c.kind) << c.github_web << " " << c.remote;
  EXPECT_TRUE(is_web_remote("  HTTP://x"));
  EXPECT_TRUE(is_web_remote("https://x"));
  EXPECT_FALSE(is_web_remote("ssh://x"));
  EXPECT_FALSE(is_web_remote("git@x:y"));
}

TEST(RemotesTest, HttpsHostsAndGitlabServers) {
  struct Case {
    std::string remote;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {" https://me:pw@Git.Example.COM:443/team/notes.git ", "git.example.com"},
      {"HTTPS://git.example.com:8443/team/notes", "git.example.com:8443"},
      {"https://git.example.com", "git.example.com"},
      {"https://a@b@Host/x", "host"},
      {"http://git.example.com/team/notes", std::nullopt},
      {"ssh://git@git.example.com/team/notes", std::nullopt},
      {"git@git.example.com:team/notes.git", std::nullopt},
      {"https:///team/notes", std::nullopt},
      {"https://me@/team/notes", std::nullopt},
      {"https://a.example#@b.example/team/notes", std::nullopt},
      {"https://a.example?@b.example/team/notes", std::nullopt},
      {"https://[::1]:4431/team/notes", "[::1]:4431"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(https_host(c.remote), c.host) << c.remote;
    EXPECT_EQ(derive_gitlab_base_url(c.remote), c.host ? std::optional("https://" + *c.host) : std::nullopt)
        << c.remote;
  }
}

TEST(RemotesTest, RepositoryAddressesSplitIntoHostAndPath) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    std::string address;
    Split split;
  };
  const Case cases[] = {
      {" https://me:pw@gitlab.example.com/group/subgroup/project.git/ ",
       std::pair{std::string("gitlab.example.com"), std::string("group/subgroup/project")}},
      {"http://git.example.com/owner/repo", std::pair{std::string("git.example.com"), std::string("owner/repo")}},
      {"https://github.com/owner/repo.git.git", std::pair{std::string("github.com"), std::string("owner/repo.git")}},
      {"https://git.example.com:8443/o/r", std::pair{std::string("git.example.com:8443"), std::string("o/r")}},
      {"https://gitlab.example.com/project.git", std::nullopt},
      {"https://gitlab.example.com/", std::nullopt},
      {"https://gitlab.example.com", std::nullopt},
      {"git@gitlab.example.com:group/project.git", std::nullopt},
      {"HTTPS://gitlab.example.com/group/project", std::nullopt},
      {"https://gitlab.example.com/group/../project/x", std::nullopt},
      {"https://gitlab.example.com/group/project?x=/a/b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(split_repository_url(c.address), c.split) << c.address;
}

TEST(HostsTest, GithubWebAddressAndJoins) {
  EXPECT_EQ(github_web_host(HostsConfig{}), "github.com");
  EXPECT_EQ(github_web_address(HostsConfig{}), "https://github.com/");
  EXPECT_EQ(github_web_address(test_hosts("https://127.0.0.1:4431")), "https://127.0.0.1:4431/");
  EXPECT_EQ(github_web_address(test_hosts("https://GitHub.example:443/")), "https://github.example/");
  EXPECT_EQ(join_url("https://github.com/", "login/oauth/access_token"), "https://github.com/login/oauth/access_token");
  EXPECT_EQ(join_url("https://github.com/", "/login/device/code"), "https://github.com/login/device/code");
  EXPECT_EQ(join_url("https://api.github.com", "user"), "https://api.github.com/user");
}

}  // namespace
}  // namespace zelt::git_sync
