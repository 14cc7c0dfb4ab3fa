/*
 * Joins the fake GitLab and the git server on one listener and keeps the bare repositories in a
 * temporary folder, so a project path is also a path on disk.
 */
#include "support/gitlab_git_origin.h"

#include <chrono>

#include "support/git_command.h"
#include "support/test_certificates.h"

namespace zelt::testing {

GitlabGitOrigin::GitlabGitOrigin(const std::string& token)
    : git_(GitHttpsServer::Options{.root = tmp_ / "projects", .token = token}) {
  std::filesystem::create_directories(tmp_ / "projects");
  git_.pass_others_to([this](const RecordedRequest& request) { return gitlab_.respond(request); });
}

std::string GitlabGitOrigin::short_name() const { return base().substr(std::string("https://").size()); }

HostsConfig GitlabGitOrigin::hosts() const {
  HostsConfig hosts;
  hosts.gitlab = base();
  hosts.ca_file = test_certificates().ca_file;
  hosts.git_connect_limit = std::chrono::seconds(10);
  hosts.git_idle_limit = std::chrono::seconds(20);
  return hosts;
}

// A repository that is already there is returned untouched, so repeated calls keep its commits.
std::filesystem::path GitlabGitOrigin::project_repository(const std::string& project_path) {
  const auto bare = tmp_ / "projects" / (project_path + ".git");
  if (std::filesystem::exists(bare)) return bare;
  return make_bare_repository(tmp_ / "projects", project_path + ".git");
}

// A standard exception counts as no commits, including the one std::stoi throws when the output
// holds no number.
int GitlabGitOrigin::commits(const std::string& project_path) const {
  try {
    return std::stoi(run_git(tmp_ / "projects" / (project_path + ".git"), {"rev-list", "--count", "main"}));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace zelt::testing
