// The address a person pastes to join a team space: GitHub's own spelling,
// and hosts whose names only look plain.
#include <gtest/gtest.h>

#include "git_sync/join/join_address.h"

namespace zelt::git_sync {
namespace {

HostsConfig github_hosts() {
  HostsConfig hosts;
  hosts.github_web = "https://github.com/";
  return hosts;
}

TEST(JoinAddressTest, OnlyTheGithubWebHostIsWrittenAsGithubWritesIt) {
  const struct {
    const char* address;
    const char* normalised;
  } cases[] = {
      {"HTTPS://WWW.GitHub.com/Ada/Team-Notes.git", "https://github.com/Ada/Team-Notes.git"},
      {"https://GITHUB.COM/ada/notes", "https://github.com/ada/notes"},
      {"https://github.com/ada/notes", "https://github.com/ada/notes"},
      {"https://GitLab.Example.com/Group/Notes.git", "https://GitLab.Example.com/Group/Notes.git"},
      {"https://github.company.com/ada/notes", "https://github.company.com/ada/notes"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_github_address(c.address, github_hosts()), c.normalised) << c.address;
}

TEST(JoinAddressTest, AHostMustBeHttpsAndPlainAscii) {
  const struct {
    const char* address;
    bool plain;
  } cases[] = {
      {"https://gitlab.example.com/group/notes.git", true},
      {"HTTPS://user@GitLab.Example.com:8443/group/notes", true},
      {"https://gitl\xd0\xb0" "b.example.com/group/notes", false},  // a Cyrillic "a"
      {"https://\xd1\x81om.example/group/notes", false},             // a Cyrillic "c"
      {"http://gitlab.example.com/group/notes", false},
      {"https:///group/notes", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_plain_host(c.address), c.plain) << c.address;
}

}  // namespace
}  // namespace zelt::git_sync
