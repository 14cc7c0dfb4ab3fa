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

TEST(JoinAddressTest, AHostWithLettersOutsideAsciiLooksAlike) {
  const struct {
    const char* address;
    bool look_alike;
  } cases[] = {
      {"https://gitlab.example.com/group/notes.git", false},
      {"HTTPS://user@GitLab.Example.com:8443/group/notes", false},
      {"https://gitl\xd0\xb0" "b.example.com/group/notes", true},  // a Cyrillic "a"
      {"https://\xd1\x81om.example/group/notes", true},             // a Cyrillic "c"
      {"http://gitl\xd0\xb0" "b.example.com/group/notes", true},
      {"https://gitlab.example.com/gr\xc3\xbc" "ppe/notes", false},  // the path is not the host
      {"https:///group/notes", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_look_alike_host(c.address), c.look_alike) << c.address;
}

}  // namespace
}  // namespace zelt::git_sync
