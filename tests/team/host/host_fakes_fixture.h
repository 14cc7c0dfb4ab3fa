#pragma once
// A core whose hosts setting points at a fake GitHub and a fake GitLab, both
// over HTTPS on 127.0.0.1, and a team project on each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_github.h"
#include "support/fake_gitlab.h"
#include "support/test_core.h"
#include "git_sync/host/host_target.h"

namespace zelt::testing {

inline constexpr const char* kHostToken = "host-token-5f1c9e";
// The person signed in on the computer, a member of the team space.
inline constexpr const char* kUser = "user-2";

inline AppConfig both_hosts(const FakeGithub& github, const FakeGitlab& gitlab) {
  AppConfig config = github.config();
  config.hosts.gitlab = gitlab.base();
  return config;
}

struct HostFakesFixture : ::testing::Test {
  FakeGithub github;
  FakeGitlab gitlab;
  TestCore t{both_hosts(github, gitlab)};

  std::string github_remote() { return github.web("ada/notes.git"); }
  std::string gitlab_remote() { return gitlab.base() + "/group/notes.git"; }
  git_sync::HostTarget github_target() { return *git_sync::team_host_target(github_remote(), "github", t->config().hosts); }
  git_sync::HostTarget gitlab_target() { return *git_sync::team_host_target(gitlab_remote(), "gitlab", t->config().hosts); }

  // The raw targets the fake GitHub received, in order.
  std::vector<std::string> github_targets() {
    std::vector<std::string> out;
    for (const auto& r : github.server().requests()) out.push_back(r.target);
    return out;
  }
  std::vector<std::string> gitlab_targets() {
    std::vector<std::string> out;
    for (const auto& r : gitlab.requests()) out.push_back(r.target);
    return out;
  }
  // How many requests asked for a page of members.
  int page_requests() {
    int n = 0;
    for (const auto& target : github_targets()) n += target.find("/collaborators?") != std::string::npos;
    for (const auto& target : gitlab_targets()) n += target.find("/members/all?") != std::string::npos;
    return n;
  }
};

}  // namespace zelt::testing
