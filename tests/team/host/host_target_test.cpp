/*
 * Tests how the remote address of a repository becomes a HostTarget and how a target is named in
 * messages. github_owner_and_repo reads GitHub addresses by the hosts setting, and
 * team_host_target picks GitHub or GitLab by the given kind. Whatever does not fit gives nullopt
 * rather than a guess. The last test goes the other way, from a target to its host and project
 * labels.
 */
#include "git_sync/host/host_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelt::team {
namespace {

// The defaults stand for github.com with its API at api.github.com, as the expected targets below
// show.
HostsConfig github_com() { return HostsConfig{}; }

// A GitHub at another host and port. The trailing slashes are deliberate: they must not end up in
// the target or upset the comparison of hosts.
HostsConfig github_on_port() {
  HostsConfig hosts;
  hosts.github_web = "https://127.0.0.1:8443/";
  hosts.github_api = "https://127.0.0.1:8443/";
  return hosts;
}

using OwnerRepo = std::optional<std::pair<std::string, std::string>>;

// Outer spaces, a final slash and a lower-case ".git" are removed, and the case of scheme and host
// is ignored, but owner and repository keep theirs. So "Notes.git/" gives "Notes", while
// "notes.GIT" stays whole. A repository called just ".git" would be left empty and is refused, as
// are dot segments, escapes, extra segments, plain http and the ssh form.
TEST(GithubOwnerAndRepo, ReadsOnlyTwoPlainSegmentsOnTheGithubWebHost) {
  struct Case {
    std::string address;
    OwnerRepo expected;
  };
  const std::vector<Case> cases = {
      {"https://github.com/ada/notes", std::pair{"ada", "notes"}},
      {"  https://github.com/Ada/Notes.git/  ", std::pair{"Ada", "Notes"}},
      {"HTTPS://GitHub.COM/Ada/Notes", std::pair{"Ada", "Notes"}},
      {"https://www.github.com/ada/notes.git", std::pair{"ada", "notes"}},
      {"https://github.com/ada/notes.GIT", std::pair{"ada", "notes.GIT"}},
      {"https://github.com/ada/my_repo-1.x", std::pair{"ada", "my_repo-1.x"}},
      {"https://github.com/ada/notes/tree/main", std::nullopt},
      {"https://github.com/ada", std::nullopt},
      {"https://github.com/ada/", std::nullopt},
      {"https://github.com/a da/notes", std::nullopt},
      {"https://github.com/../notes", std::nullopt},
      {"https://github.com/ada/.", std::nullopt},
      {"https://github.com//notes", std::nullopt},
      {"https://github.com/ada/.git", std::nullopt},
      {"https://github.com/ada/n%C3%A9", std::nullopt},
      {"http://github.com/ada/notes", std::nullopt},
      {"https://gitlab.com/ada/notes", std::nullopt},
      {"https://github.company.com/ada/notes", std::nullopt},
      {"git@github.com:ada/notes.git", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(git_sync::github_owner_and_repo(c.address, github_com()), c.expected) << c.address;
}

TEST(GithubOwnerAndRepo, UsesTheHostAndPortOfTheHostsSetting) {
  const HostsConfig hosts = github_on_port();
  EXPECT_EQ(git_sync::github_owner_and_repo("https://127.0.0.1:8443/ada/notes", hosts), (OwnerRepo{{"ada", "notes"}}));
  EXPECT_EQ(git_sync::github_owner_and_repo("https://www.127.0.0.1:8443/ada/notes", hosts), (OwnerRepo{{"ada", "notes"}}));
  EXPECT_EQ(git_sync::github_owner_and_repo("https://127.0.0.1/ada/notes", hosts), std::nullopt);
  EXPECT_EQ(git_sync::github_owner_and_repo("https://127.0.0.1:9443/ada/notes", hosts), std::nullopt);
  EXPECT_EQ(git_sync::github_owner_and_repo("https://github.com/ada/notes", hosts), std::nullopt);
}

// For GitLab the user part before "@" is dropped, the host is lower-cased and the default port 443
// disappears, while 8443 stays. This way different spellings of one address give equal targets.
// The project may have subgroups but needs at least two segments. The kind is compared exactly, so
// "GitHub" gives nothing.
TEST(TeamHostTarget, ByHostKind) {
  struct Case {
    std::string remote;
    std::string kind;
    std::optional<git_sync::HostTarget> expected;
  };
  const std::vector<Case> cases = {
      {"https://github.com/ada/notes.git", "github",
       git_sync::GithubHostTarget{"https://api.github.com", "ada", "notes", "github.com"}},
      {"https://gitlab.example.com/group/sub/notes.git", "gitlab",
       git_sync::GitlabHostTarget{"https://gitlab.example.com", "group/sub/notes"}},
      {"https://oauth2@Gitlab.Example.com:8443/group/notes/", "gitlab",
       git_sync::GitlabHostTarget{"https://gitlab.example.com:8443", "group/notes"}},
      {"https://gitlab.example.com:443/group/notes", "gitlab",
       git_sync::GitlabHostTarget{"https://gitlab.example.com", "group/notes"}},
      // A GitHub kind for an address elsewhere, one path segment on GitLab, http.
      {"https://gitlab.example.com/ada/notes", "github", std::nullopt},
      {"https://gitlab.example.com/notes", "gitlab", std::nullopt},
      {"http://gitlab.example.com/group/notes", "gitlab", std::nullopt},
      {"https://github.com/ada/notes", "other", std::nullopt},
      {"/srv/share/notes", "share", std::nullopt},
      {"https://github.com/ada/notes", "GitHub", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(git_sync::team_host_target(c.remote, c.kind, github_com()), c.expected) << c.remote << " " << c.kind;
  // With a custom setting the API address comes from that setting, without its trailing slash, and
  // the display name includes the port.
  EXPECT_EQ(git_sync::team_host_target("https://127.0.0.1:8443/ada/notes", "github", github_on_port()),
            (std::optional<git_sync::HostTarget>(git_sync::GithubHostTarget{"https://127.0.0.1:8443", "ada", "notes", "127.0.0.1:8443"})));
}

// GitHub's label comes from the stored host name and GitLab's from the base address without its
// scheme. The last case stacks three schemes in front of the host, and all of them must go, not
// just the first. The letter case of the project is kept.
TEST(HostLabels, NameTheHostAndTheProject) {
  struct Case {
    git_sync::HostTarget target;
    std::string host;
    std::string project;
  };
  const std::vector<Case> cases = {
      {git_sync::GithubHostTarget{"https://api.github.com", "Ada", "Notes", "github.com"}, "github.com", "Ada/Notes"},
      {git_sync::GitlabHostTarget{"https://gitlab.example.com:8443", "group/sub/notes"}, "gitlab.example.com:8443",
       "group/sub/notes"},
      {git_sync::GitlabHostTarget{"https://https://http://gitlab.example.com", "g/p"}, "gitlab.example.com", "g/p"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(git_sync::host_display_name(c.target), c.host);
    EXPECT_EQ(git_sync::host_project_label(c.target), c.project);
  }
}

}  // namespace
}  // namespace zelt::team
