#pragma once
// GitHub on one HTTPS origin, as its web host serves both: the fake GitHub's
// sign-in and REST routes, and git's smart HTTP for the bare repositories of
// one folder (those the fake makes included), so that a made repository's
// clone_url shares the one GitHub sign-in. Git signs in with one token.
#include <filesystem>
#include <string>

#include "core/config.h"
#include "support/fake_github.h"
#include "support/git_https_server.h"

namespace zelt::testing {

class GithubGitOrigin {
 public:
  GithubGitOrigin(std::filesystem::path root, const std::string& token);

  // "https://127.0.0.1:PORT".
  std::string origin() const { return git_.origin(); }
  // The hosts setting with this origin as GitHub's web host and API, trusting
  // the test authority, with short git limits.
  HostsConfig hosts() const;
  // The bare repository "{owner}/{name}.git" under the folder.
  std::filesystem::path repository(const std::string& owner, const std::string& name) const;

  FakeGithub& github() { return github_; }
  GitHttpsServer& git() { return git_; }

 private:
  std::filesystem::path root_;
  FakeGithub github_;
  GitHttpsServer git_;
};

}  // namespace zelt::testing
