#pragma once
// A GitLab server whose projects are git repositories, on one HTTPS origin:
// the fake GitLab's REST routes and git's smart HTTP for the bare
// repositories of one folder behind a single listener, since a project's
// clone address is the server base followed by its path. Git signs in with
// one token, as a GitLab sign-in would.
#include <filesystem>
#include <string>

#include "core/config.h"
#include "support/fake_gitlab.h"
#include "support/git_https_server.h"
#include "support/test_core.h"

namespace zelt::testing {

class GitlabGitOrigin {
 public:
  explicit GitlabGitOrigin(const std::string& token);

  // "https://127.0.0.1:PORT": the server base of both.
  std::string base() const { return git_.origin(); }
  // "127.0.0.1:PORT".
  std::string short_name() const;
  // The hosts setting with this origin as the public GitLab, trusting the test
  // authority, with short git limits.
  HostsConfig hosts() const;

  // The bare repository of a project path ("group/name"), made when missing.
  std::filesystem::path project_repository(const std::string& project_path);
  // How many commits the project's "main" holds (0 while it has none).
  int commits(const std::string& project_path) const;

  FakeGitlab& gitlab() { return gitlab_; }
  GitHttpsServer& git() { return git_; }

 private:
  TempDir tmp_;
  FakeGitlab gitlab_;
  GitHttpsServer git_;
};

}  // namespace zelt::testing
