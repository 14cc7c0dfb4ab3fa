/*
 * Puts the fake GitHub behind the git server's own listener, by handing it the requests outside
 * git's protocol, so both answer on one port.
 */
#include "support/github_git_origin.h"

#include <chrono>

#include "support/test_certificates.h"

namespace zelt::testing {

// git_ is built from root_, which must therefore stay declared before it; so must github_, to
// outlive the listener whose callback uses it.
GithubGitOrigin::GithubGitOrigin(std::filesystem::path root, const std::string& token)
    : root_(std::move(root)), git_(GitHttpsServer::Options{.root = root_, .token = token}) {
  std::filesystem::create_directories(root_);
  github_.make_repositories_in(root_, git_.origin());
  git_.pass_others_to([this](const RecordedRequest& request) { return github_.respond(request); });
}

HostsConfig GithubGitOrigin::hosts() const {
  HostsConfig hosts;
  hosts.github_web = origin() + "/";
  hosts.github_api = origin();
  hosts.ca_file = test_certificates().ca_file;
  hosts.git_connect_limit = std::chrono::seconds(10);
  hosts.git_idle_limit = std::chrono::seconds(20);
  return hosts;
}

std::filesystem::path GithubGitOrigin::repository(const std::string& owner, const std::string& name) const {
  return root_ / owner / (name + ".git");
}

}  // namespace zelt::testing
